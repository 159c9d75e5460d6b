#include "message_pump.h"

#include <windows.h>

namespace statstest {
namespace {

constexpr DWORD kGiveUpAfterMs = 60 * 1000;
constexpr DWORD kPollMs = 20;

void DispatchWaitingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

bool PumpMessagesUntil(const std::function<bool()>& done) {
  const ULONGLONG giveUp = GetTickCount64() + kGiveUpAfterMs;
  while (true) {
    DispatchWaitingMessages();
    if (done()) return true;
    if (GetTickCount64() > giveUp) return false;
    // Wakes for a new message at once, and polls for conditions outside this thread.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMs, QS_ALLINPUT);
  }
}

}  // namespace statstest
