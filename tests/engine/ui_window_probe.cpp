#include "ui_window_probe.h"

#include <algorithm>

#include "engine/service_messages.h"
#include "support/message_pump.h"

namespace nivora {
namespace {

const wchar_t kProbeClass[] = L"NivoraEngineTestUiWindow";
constexpr UINT_PTR kGuardTimer = 1;
// Only a safety net so that a lost message fails the test instead of hanging it.
constexpr UINT kGuardMilliseconds = 120000;

template <typename Record>
std::shared_ptr<void> Own(LPARAM lParam) {
  return std::shared_ptr<void>(reinterpret_cast<Record*>(lParam),
                               [](void* p) { delete static_cast<Record*>(p); });
}

}  // namespace

UiWindowProbe::UiWindowProbe() {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kProbeClass;
  RegisterClassExW(&windowClass);
  window_ = CreateWindowExW(0, kProbeClass, L"engine test main window", WS_OVERLAPPEDWINDOW,
                            CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
}

UiWindowProbe::~UiWindowProbe() {
  PumpPending();
  if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK UiWindowProbe::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* creation = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* probe = reinterpret_cast<UiWindowProbe*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (probe != nullptr) {
    if (message == WM_TIMER && wParam == kGuardTimer) probe->guardExpired_ = true;
    if (message >= WM_UI_MANIFEST_RESULT && message <= WM_UI_INSTALL_FINISHED) {
      probe->Keep(message, wParam, lParam);
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void UiWindowProbe::Keep(UINT message, WPARAM wParam, LPARAM lParam) {
  UiMessage kept{message, wParam, lParam, nullptr};
  switch (message) {
    case WM_UI_MIGRATION_PROGRESS: kept.record = Own<MigrationProgress>(lParam); break;
    case WM_UI_DOWNLOAD_PROGRESS: kept.record = Own<DownloadProgress>(lParam); break;
    case WM_UI_EXTRACT_PROGRESS: kept.record = Own<ExtractProgress>(lParam); break;
    default: break;
  }
  received_.push_back(std::move(kept));
}

void UiWindowProbe::PumpPending() { testenv::PumpPending(); }

bool UiWindowProbe::WaitUntil(const std::function<bool(const UiMessage&)>& ends) {
  guardExpired_ = false;
  SetTimer(window_, kGuardTimer, kGuardMilliseconds, nullptr);
  MSG msg;
  while (std::none_of(received_.begin(), received_.end(), ends) && !guardExpired_ &&
         GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  KillTimer(window_, kGuardTimer);
  return std::any_of(received_.begin(), received_.end(), ends);
}

UiMessage UiWindowProbe::WaitFor(UINT message) {
  auto matches = [message](const UiMessage& m) { return m.message == message; };
  WaitUntil(matches);
  auto found = std::find_if(received_.begin(), received_.end(), matches);
  if (found == received_.end()) return UiMessage();
  UiMessage result = *found;
  received_.erase(found);
  return result;
}

std::deque<UiMessage> UiWindowProbe::TakeReceived() {
  std::deque<UiMessage> taken;
  taken.swap(received_);
  return taken;
}

}  // namespace nivora
