// The stand-in main window of the engine tests: it keeps the WM_UI_* messages of the
// install service, received on the test thread, until the test takes them.
#ifndef NIVORA_TESTS_ENGINE_UI_WINDOW_PROBE_H
#define NIVORA_TESTS_ENGINE_UI_WINDOW_PROBE_H

#include <windows.h>

#include <deque>
#include <functional>

#include "support/ui_message_window.h"

namespace nivora {

class UiWindowProbe {
 public:
  UiWindowProbe();
  ~UiWindowProbe();
  UiWindowProbe(const UiWindowProbe&) = delete;
  UiWindowProbe& operator=(const UiWindowProbe&) = delete;

  HWND Handle() const { return window_.Handle(); }

  // Dispatches every message waiting for this thread, repeatedly, until none is left,
  // so that reports the service window forwards arrive as well.
  void PumpPending();
  // Pumps (blocking) until a message with this number has arrived and returns it;
  // message 0 when it has not come after a generous guard time.
  UiMessage WaitFor(UINT message);
  // Pumps (blocking) until a received message satisfies ends; it stays among the
  // received ones. False when none has come after the guard time.
  bool WaitUntil(const std::function<bool(const UiMessage&)>& ends);
  // The messages received and not yet taken, oldest first; they are forgotten.
  std::deque<UiMessage> TakeReceived();

 private:
  std::deque<UiMessage> received_;
  UiMessageWindow window_;  // after what it fills, so that it goes first
};

}  // namespace nivora

#endif
