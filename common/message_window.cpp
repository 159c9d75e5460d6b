/*
 * Links a hidden window to the object its procedure serves through the window's user data.
 */
#include "common/message_window.h"

namespace nivora {

UniqueWindow CreateMessageWindow(const wchar_t* className, WNDPROC proc, void* owner) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = proc;
  windowClass.lpszClassName = className;
  RegisterClassExW(&windowClass);  // fails harmlessly when the class exists already
  UniqueWindow window(CreateWindowExW(0, className, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, nullptr, nullptr));
  // Runs after creation, so messages sent inside CreateWindowExW, such as WM_CREATE, find no owner
  // yet.
  if (window) SetWindowLongPtrW(window.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  return window;
}

}  // namespace nivora
