// This thread's message loop, run by a test the way the installer's UI thread runs it.
#ifndef NIVORA_TESTS_SUPPORT_MESSAGE_PUMP_H
#define NIVORA_TESTS_SUPPORT_MESSAGE_PUMP_H

#include <windows.h>

#include <functional>

namespace testenv {

// How long PumpUntil waits for its condition: a guard against a hang, far above the
// time anything takes, not a timing check.
constexpr DWORD kPumpPatienceMs = 60 * 1000;

// Hands one message to its window; a benchmark that times every message sets its own.
using MessageDispatcher = void (*)(const MSG& msg);
// Null restores DispatchMessageW. For this thread's pumps only: set it on the thread that pumps.
void SetMessageDispatcher(MessageDispatcher dispatcher);

// Dispatches every message waiting for this thread.
void PumpPending();

// Dispatches this thread's messages until done() holds, also when it turns true without
// a message (a file another process writes); false when it still does not after
// patienceMs. A WM_QUIT is not acted on: quitSeen, when given, is set.
bool PumpUntil(const std::function<bool()>& done, DWORD patienceMs = kPumpPatienceMs,
               bool* quitSeen = nullptr);

}  // namespace testenv

#endif
