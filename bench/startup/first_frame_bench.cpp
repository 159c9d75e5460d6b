// The installer's time to its first frame: the entry point's steps (COM, the window kit with
// the executable's resources, the single-instance mutex, the statistics delivery, the main
// window created, initialised, centred and shown), then the message loop until the start page
// is on the screen. Prints first_frame_ms, from process creation to the first update of the
// shown main window. The manifest address leads nowhere: the start page does not wait for it.
//   first_frame_bench.exe DATA_FOLDER BASE_URL
#include <windows.h>

#include <cstdio>

#include "bench/common/program_start.h"
#include "bench/startup/first_frame_clock.h"
#include "kit/souistd.h"
#include "stats/data_delivery.h"
#include "tests/support/message_pump.h"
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
  testenv::PumpUntil([] { return nivora::FirstFrameMs() >= 0; }, kPatienceMs);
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
  const int exitCode = nivora::RunOnFreshProduct(
      argc, argv, {3}, "usage: first_frame_bench DATA_FOLDER BASE_URL", [] {
        return nivora::RunWithCom([] { return ShowStartPage(GetModuleHandleW(nullptr)); });
      });
  // As the installer, the process ends without waiting for its worker threads.
  std::fflush(stdout);
  ExitProcess(static_cast<UINT>(exitCode));
}
