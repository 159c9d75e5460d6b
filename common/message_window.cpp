#include "common/message_window.h"

namespace nivora {
namespace {

HWND CreateOfKind(const wchar_t* className, MessageWindowKind kind) {
  if (kind == MessageWindowKind::kMessageOnly) {
    return CreateWindowExW(0, className, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
  }
  return CreateWindowExW(0, className, nullptr, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                         CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

UniqueWindow CreateMessageWindow(const wchar_t* className, WNDPROC proc, void* owner,
                                 MessageWindowKind kind) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = proc;
  windowClass.lpszClassName = className;
  RegisterClassExW(&windowClass);  // fails harmlessly when the class exists already
  UniqueWindow window(CreateOfKind(className, kind));
  if (window) SetWindowLongPtrW(window.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  return window;
}

}  // namespace nivora
