// A real top-level window that stands in for the main window: it receives the WM_UI_*
// messages of the install service on the test thread and keeps them, taking over the
// records they carry.
#ifndef NIVORA_TESTS_ENGINE_UI_WINDOW_PROBE_H
#define NIVORA_TESTS_ENGINE_UI_WINDOW_PROBE_H

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>

namespace nivora {

struct UiMessage {
  UINT message = 0;  // 0: the awaited message never came
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::shared_ptr<void> record;  // owns the record of the messages that carry one

  // The record; an empty one when the message carried none (a missed message then
  // fails the test's checks instead of crashing it).
  template <typename Record>
  const Record& As() const {
    static const Record none{};
    return record ? *static_cast<const Record*>(record.get()) : none;
  }
};

class UiWindowProbe {
 public:
  UiWindowProbe();
  ~UiWindowProbe();
  UiWindowProbe(const UiWindowProbe&) = delete;
  UiWindowProbe& operator=(const UiWindowProbe&) = delete;

  HWND Handle() const { return window_; }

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
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Keep(UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  std::deque<UiMessage> received_;
  bool guardExpired_ = false;
};

}  // namespace nivora

#endif
