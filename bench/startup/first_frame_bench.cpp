// The installer's time to its first frame: the entry point's steps (COM, the window kit with
// the executable's resources, the single-instance mutex, the statistics delivery, the main
// window created, initialised, centred and shown), then the message loop until the start page
// is on the screen. Prints first_frame_ms, from process creation to the first update of the
// shown main window. The manifest address leads nowhere: the start page does not wait for it.
//   first_frame_bench.exe DATA_FOLDER BASE_URL
#include <windows.h>
#include <ole2.h>

#include <cstdio>

#include "bench/common/product_state.h"
#include "bench/startup/first_frame_clock.h"
#include "kit/souistd.h"
#include "stats/data_delivery.h"
#include "ui/main_dlg.h"
#include "ui/wizard_kit.h"

namespace {

constexpr DWORD kPatienceMs = 60000;

int ShowStartPage(HINSTANCE instance) {
  nivora::WizardKit kit(instance);
  if (!kit.Ready()) {
    std::fprintf(stderr, "the UI resources did not load\n");
    return 1;
  }
  HANDLE mutex = CreateMutexW(nullptr, TRUE, L"nivorainstaller2.0");
  nivora::DataDelivery::Instance().Start();
  nivora::CMainDlg dialog;
  dialog.Create(GetActiveWindow(), 0, 0, 0, 0);
  nivora::SetFirstFrameWindow(dialog.m_hWnd);
  dialog.SendMessage(WM_INITDIALOG);
  dialog.CenterWindow();
  dialog.ShowWindow(SW_SHOWNORMAL);
  const DWORD start = GetTickCount();
  while (nivora::FirstFrameMs() < 0 && GetTickCount() - start < kPatienceMs) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  const double ms = nivora::FirstFrameMs();
  dialog.DestroyWindow();
  if (mutex) CloseHandle(mutex);
  if (ms < 0) {
    std::fprintf(stderr, "the start page was not shown\n");
    return 1;
  }
  std::printf("first_frame_ms=%.1f\n", ms);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (!nivora::WatchFirstFrame()) {
    std::fprintf(stderr, "no UpdateLayeredWindow import to watch\n");
    return 1;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: first_frame_bench DATA_FOLDER BASE_URL\n");
    return 2;
  }
  if (!nivora::ResetProductState(argv[1], argv[2])) {
    std::fprintf(stderr, "cannot prepare the data folder\n");
    return 1;
  }
  OleInitialize(nullptr);
  CoInitialize(nullptr);
  const int exitCode = ShowStartPage(GetModuleHandleW(nullptr));
  CoUninitialize();
  OleUninitialize();
  // As the installer, the process ends without waiting for its worker threads.
  std::fflush(stdout);
  ExitProcess(static_cast<UINT>(exitCode));
}
