// The installer's time to its first frame: the entry point's steps (COM, the window kit with
// the executable's resources, the single-instance mutex, the statistics delivery, the main
// window created, initialised, centred and shown), then the message loop until the start page
// is on the screen. Prints first_frame_ms, from process creation to the first update of the
// shown main window, and steps_ms, when each step ended on the same clock (where the time goes,
// which holds on a loaded machine better than the total). The manifest address leads nowhere:
// the start page does not wait for it.
//   first_frame_bench.exe --prepare DATA_FOLDER BASE_URL   (the product's state, untimed)
//   first_frame_bench.exe DATA_FOLDER BASE_URL
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "app/dll_search.h"
#include "bench/common/product_state.h"
#include "bench/common/program_start.h"
#include "bench/startup/first_frame_clock.h"
#include "kit/souistd.h"
#include "stats/data_delivery.h"
#include "stats/device_number.h"
#include "tests/support/message_pump.h"
#include "ui/main_dlg.h"
#include "ui/wizard_kit.h"

namespace {

constexpr DWORD kPatienceMs = 60000;

// "name=ms" for each step as it ends.
class StepTimes {
 public:
  void Ended(const char* step) {
    char entry[64];
    std::snprintf(entry, sizeof(entry), " %s=%.1f", step, nivora::MsSinceProcessCreation());
    line_ += entry;
  }
  const std::string& Line() const { return line_; }

 private:
  std::string line_;
};

StepTimes g_steps;

int ShowStartPage(HINSTANCE instance) {
  nivora::WizardKit kit(instance);
  g_steps.Ended("kit");
  if (!kit.Ready()) {
    std::fprintf(stderr, "the UI resources did not load\n");
    return 1;
  }
  HANDLE mutex = CreateMutexW(nullptr, TRUE, L"nivorainstaller2.0");
  nivora::DataDelivery::Instance().Start();
  nivora::LoadDeviceNumber();
  g_steps.Ended("delivery");
  nivora::CMainDlg dialog;
  dialog.Create(GetActiveWindow(), 0, 0, 0, 0);
  g_steps.Ended("created");
  nivora::SetFirstFrameWindow(dialog.m_hWnd);
  dialog.SendMessage(WM_INITDIALOG);
  g_steps.Ended("initialised");
  dialog.CenterWindow();
  dialog.ShowWindow(SW_SHOWNORMAL);
  g_steps.Ended("shown");
  testenv::PumpUntil([] { return nivora::FirstFrameMs() >= 0; }, kPatienceMs);
  const double ms = nivora::FirstFrameMs();
  dialog.DestroyWindow();
  if (mutex) CloseHandle(mutex);
  if (ms < 0) {
    std::fprintf(stderr, "the start page was not shown\n");
    return 1;
  }
  std::printf("first_frame_ms=%.1f\n", ms);
  std::printf("steps_ms=%s first_frame=%.1f\n", g_steps.Line().c_str(), ms);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The product's state (registry and data folder) is prepared by a run of its own before the
  // timed one: the installer finds it in place and writes nothing before its first frame.
  if (argc == 4 && std::wcscmp(argv[1], L"--prepare") == 0) {
    return nivora::ResetProductState(argv[2], argv[3]) ? 0 : 1;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: first_frame_bench [--prepare] DATA_FOLDER BASE_URL\n");
    return 2;
  }
  // As the installer, before anything loads a DLL.
  nivora::RestrictDllSearchToSystem32();
  if (!nivora::WatchFirstFrame()) {
    std::fprintf(stderr, "no UpdateLayeredWindow import to watch\n");
    return 1;
  }
  g_steps.Ended("main");
  const int exitCode = nivora::RunWithCom([] {
    g_steps.Ended("com");
    return ShowStartPage(GetModuleHandleW(nullptr));
  });
  // As the installer, the process ends without waiting for its worker threads.
  std::fflush(stdout);
  ExitProcess(static_cast<UINT>(exitCode));
}
