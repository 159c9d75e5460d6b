/*
 * Creates a window whose procedure turns each WM_UI_* message into a UiMessage and hands it to the
 * receiver. The object's address goes in through CreateWindowExW and is kept in the window's user
 * data, where the static procedure finds it again. Everything else gets default handling.
 */
#include "support/ui_message_window.h"

#include <utility>

#include "engine/service_messages.h"

namespace nivora {
namespace {

const wchar_t kClassName[] = L"NivoraMainWindowStandIn";

// Relies on the WM_UI_* numbers forming one range between these two; a message numbered outside it
// would never reach the receiver.
bool IsUiMessage(UINT message) {
  return message >= WM_UI_MANIFEST_RESULT && message <= WM_UI_INSTALL_FINISHED;
}

// The deleter casts back to Record, so the right destructor runs although the pointer is void. A
// zero lParam gives a null record, for which As returns its empty one.
template <typename Record>
std::shared_ptr<void> Own(LPARAM lParam) {
  return std::shared_ptr<void>(reinterpret_cast<Record*>(lParam),
                               [](void* p) { delete static_cast<Record*>(p); });
}

// The receiver of a WM_UI_* message owns the record it carries.
UiMessage Take(UINT message, WPARAM wParam, LPARAM lParam) {
  UiMessage taken{message, wParam, lParam, nullptr};
  // A message that carries a record needs a case here, or the record is never freed and As returns
  // an empty one.
  switch (message) {
    case WM_UI_MIGRATION_PROGRESS: taken.record = Own<MigrationProgress>(lParam); break;
    case WM_UI_DOWNLOAD_PROGRESS: taken.record = Own<DownloadProgress>(lParam); break;
    case WM_UI_EXTRACT_PROGRESS: taken.record = Own<ExtractProgress>(lParam); break;
    default: break;
  }
  return taken;
}

}  // namespace

UiMessageWindow::UiMessageWindow(const wchar_t* title, Receiver receiver)
    : receiver_(std::move(receiver)) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);  // fails harmlessly when the class exists already
  window_.Reset(CreateWindowExW(0, kClassName, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                                CW_USEDEFAULT, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                                this));
}

LRESULT CALLBACK UiMessageWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  // Windows sends some messages before WM_NCCREATE; for those the user data is still null and they
  // fall through to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* creation = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* self = reinterpret_cast<UiMessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && IsUiMessage(message)) {
    self->receiver_(Take(message, wParam, lParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace nivora
