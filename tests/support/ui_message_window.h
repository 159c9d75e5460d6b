// A real top-level window that stands in for the wizard's main window, for the test and
// benchmark programs that drive the install engine without the wizard: every WM_UI_*
// message the install service posts to it reaches the receiver on this thread, with the
// record it carries taken over.
#ifndef NIVORA_TESTS_SUPPORT_UI_MESSAGE_WINDOW_H
#define NIVORA_TESTS_SUPPORT_UI_MESSAGE_WINDOW_H

#include <windows.h>

#include <functional>
#include <memory>

#include "common/handles.h"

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

class UiMessageWindow {
 public:
  using Receiver = std::function<void(UiMessage)>;

  // title: the window's caption, so that a stray window in a run tells whose it is.
  UiMessageWindow(const wchar_t* title, Receiver receiver);
  UiMessageWindow(const UiMessageWindow&) = delete;
  UiMessageWindow& operator=(const UiMessageWindow&) = delete;

  // Null when no window could be made.
  HWND Handle() const { return window_.Get(); }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  Receiver receiver_;
  UniqueWindow window_;  // last: it goes first, before the receiver it calls
};

}  // namespace nivora

#endif
