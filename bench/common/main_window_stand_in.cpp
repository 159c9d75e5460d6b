#include "bench/common/main_window_stand_in.h"

#include "engine/service_messages.h"

namespace nivora {
namespace {

const wchar_t kClassName[] = L"NivoraBenchMainWindow";
constexpr UINT_PTR kGuardTimer = 1;

bool IsUiMessage(UINT message) {
  return message >= WM_UI_MANIFEST_RESULT && message <= WM_UI_INSTALL_FINISHED;
}

// The receiver owns the record a WM_UI_* message carries.
void FreeRecord(UINT message, LPARAM lParam) {
  switch (message) {
    case WM_UI_MIGRATION_PROGRESS: TakeRecord<MigrationProgress>(lParam); break;
    case WM_UI_DOWNLOAD_PROGRESS: TakeRecord<DownloadProgress>(lParam); break;
    case WM_UI_EXTRACT_PROGRESS: TakeRecord<ExtractProgress>(lParam); break;
    default: break;
  }
}

}  // namespace

MainWindowStandIn::MainWindowStandIn() {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);
  window_ = CreateWindowExW(0, kClassName, L"benchmark main window", WS_OVERLAPPEDWINDOW,
                            CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
}

MainWindowStandIn::~MainWindowStandIn() {
  if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK MainWindowStandIn::WindowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* creation = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainWindowStandIn*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && (IsUiMessage(message) || message == WM_TIMER)) {
    self->Receive(message, wParam, lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void MainWindowStandIn::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    if (wParam == kGuardTimer) End(StageEnd::kTimedOut);
    return;
  }
  FreeRecord(message, lParam);
  ++counts_[message];
  // The manifest result and the download and extraction reports say "failed" with
  // wParam 0; the migration report and the end of the installation always carry 0.
  const bool failed = wParam == 0 && (message == WM_UI_MANIFEST_RESULT ||
                                      message == WM_UI_DOWNLOAD_PROGRESS ||
                                      message == WM_UI_EXTRACT_PROGRESS);
  if (failed) {
    End(StageEnd::kFailed);
  } else if (message == awaited_) {
    End(StageEnd::kSucceeded);
  }
}

void MainWindowStandIn::End(StageEnd end) {
  if (ended_) return;
  ended_ = true;
  end_ = end;
}

StageEnd MainWindowStandIn::WaitFor(UINT message, unsigned guardSeconds) {
  awaited_ = message;
  ended_ = false;
  end_ = StageEnd::kTimedOut;
  SetTimer(window_, kGuardTimer, guardSeconds * 1000u, nullptr);
  MSG msg;
  while (!ended_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  KillTimer(window_, kGuardTimer);
  return end_;
}

}  // namespace nivora
