// Hidden message-only windows: how a worker thread's reports reach the thread that
// made the window, through that thread's message loop.
#ifndef NIVORA_COMMON_MESSAGE_WINDOW_H
#define NIVORA_COMMON_MESSAGE_WINDOW_H

#include <windows.h>

#include "common/handles.h"

namespace nivora {

// Registers className with proc (a class registered already is kept), creates a
// message-only window of it on this thread and attaches owner, which proc gets back
// through MessageWindowOwner. Not valid when no window could be made.
UniqueWindow CreateMessageWindow(const wchar_t* className, WNDPROC proc, void* owner);

// The owner attached by CreateMessageWindow; null while the window is being created
// and once its holder has let it go.
template <typename Owner>
Owner* MessageWindowOwner(HWND window) {
  return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace nivora

#endif
