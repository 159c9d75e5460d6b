// Hidden windows that take a worker thread's reports: the reports reach the thread that
// made the window through that thread's message loop.
#ifndef NIVORA_COMMON_MESSAGE_WINDOW_H
#define NIVORA_COMMON_MESSAGE_WINDOW_H

#include <windows.h>

#include "common/handles.h"

namespace nivora {

enum class MessageWindowKind {
  // Out of every other program's sight: FindWindowW does not find it and no broadcast
  // reaches it, so nobody can hand its procedure a record it did not post itself.
  kMessageOnly,
  // An ordinary top-level window that is never shown: a peer finds the running
  // installer with FindWindowW on its class.
  kHiddenTopLevel,
};

// Registers className with proc (a class registered already is kept), creates a window
// of that kind and class on this thread and attaches owner, which proc gets back through
// MessageWindowOwner. Not valid when no window could be made.
UniqueWindow CreateMessageWindow(const wchar_t* className, WNDPROC proc, void* owner,
                                 MessageWindowKind kind);

// The owner attached by CreateMessageWindow; null while the window is being created
// and once its holder has let it go.
template <typename Owner>
Owner* MessageWindowOwner(HWND window) {
  return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace nivora

#endif
