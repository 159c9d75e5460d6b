#include "support/message_pump.h"

namespace testenv {
namespace {

// Wakes for a new message at once and looks at the condition at least this often.
constexpr DWORD kPollMs = 20;

thread_local MessageDispatcher t_dispatcher = nullptr;

// False when there was nothing to dispatch.
bool DispatchOne(bool* quitSeen) {
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    if (quitSeen != nullptr) *quitSeen = true;
    return true;
  }
  TranslateMessage(&msg);
  if (t_dispatcher != nullptr) {
    t_dispatcher(msg);
  } else {
    DispatchMessageW(&msg);
  }
  return true;
}

}  // namespace

void SetMessageDispatcher(MessageDispatcher dispatcher) { t_dispatcher = dispatcher; }

void PumpPending() {
  while (DispatchOne(nullptr)) {
  }
}

bool PumpUntil(const std::function<bool()>& done, DWORD patienceMs, bool* quitSeen) {
  const ULONGLONG giveUp = GetTickCount64() + patienceMs;
  while (!done()) {
    if (GetTickCount64() > giveUp) return done();
    if (!DispatchOne(quitSeen)) MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMs, QS_ALLINPUT);
  }
  return true;
}

}  // namespace testenv
