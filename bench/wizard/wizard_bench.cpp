// The wizard installing a product while a probe measures how long its user-interface
// thread takes to answer a posted message. The window is the installer's own (the kit,
// the resources and CMainDlg as the entry point sets them up); the bench works it as a
// user would: it waits for the module page, ticks every module, clicks "install", puts
// its folders into the boxes and clicks "next1". The figures cover the installation,
// from that click until the UI thread takes WM_UI_INSTALL_FINISHED, and separately up to
// the complete page.
//   wizard_bench.exe DATA_FOLDER BASE_URL INSTALL_FOLDER RESOURCE_FOLDER
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "bench/common/process_memory.h"
#include "bench/common/program_start.h"
#include "bench/wizard/dispatch_meter.h"
#include "bench/wizard/memory_timeline.h"
#include "bench/wizard/responsiveness_probe.h"
#include "engine/install_service.h"
#include "engine/service_messages.h"
#include "kit/souistd.h"
#include "tests/support/message_pump.h"
#include "ui/main_dlg.h"
#include "ui/wizard_kit.h"

namespace {

using namespace SOUI;
using Clock = std::chrono::steady_clock;

constexpr DWORD kPatienceMs = 3600 * 1000;

// Every message the loops below dispatch goes through it.
nivora::DispatchMeter* g_meter = nullptr;
nivora::MemoryTimeline* g_timeline = nullptr;  // told the page shown as the loops run

void DispatchThroughMeter(const MSG& msg) { g_meter->Dispatch(msg); }

// The meter sees every message the pumps dispatch while it is installed, on every way out.
class InstalledMeter {
 public:
  explicit InstalledMeter(nivora::DispatchMeter& meter) {
    g_meter = &meter;
    testenv::SetMessageDispatcher(&DispatchThroughMeter);
  }
  ~InstalledMeter() {
    testenv::SetMessageDispatcher(nullptr);
    g_meter = nullptr;
  }
  InstalledMeter(const InstalledMeter&) = delete;
  InstalledMeter& operator=(const InstalledMeter&) = delete;
};

int Page(nivora::CMainDlg& dialog) {
  auto* tabs = dialog.FindChildByName2<STabCtrl>(L"tab_main");
  return tabs != nullptr ? tabs->GetCurSel() : -1;
}

// Runs the message loop until done() holds; false when the window went away, the loop
// was told to quit or the patience ran out.
bool PumpUntil(nivora::CMainDlg& dialog, const std::function<bool()>& done) {
  bool quit = false;
  bool stopped = false;
  const bool ended = testenv::PumpUntil(
      [&] {
        if (g_timeline != nullptr) g_timeline->SetPage(Page(dialog));
        if (done()) return true;
        stopped = quit || !dialog.IsWindow();
        return stopped;
      },
      kPatienceMs, &quit);
  return ended && !stopped;
}

void PumpFor(nivora::CMainDlg& dialog, std::chrono::milliseconds span) {
  const auto end = Clock::now() + span;
  PumpUntil(dialog, [&] { return Clock::now() >= end; });
}

bool Sliding(SWindow* root) {
  if (root->IsClass(STabCtrl::GetClassName()) && static_cast<STabCtrl*>(root)->IsAnimating()) return true;
  for (int i = 0; i < root->GetChildrenCount(); ++i) {
    if (Sliding(root->GetChild(i))) return true;
  }
  return false;
}

double g_lastClickMs = 0;  // how long the UI thread took over the last click's messages

// A left click in the middle of the named element, as the mouse would give it.
bool Click(nivora::CMainDlg& dialog, const wchar_t* name) {
  PumpUntil(dialog, [&] { return !Sliding(dialog.GetRoot()); });
  SWindow* element = dialog.FindChildByName(name);
  if (element == nullptr || !element->IsVisible(true)) return false;
  const CRect rect = element->GetWindowRect();
  const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  const auto start = Clock::now();
  SendMessageW(dialog.m_hWnd, WM_MOUSEMOVE, 0, at);
  SendMessageW(dialog.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(dialog.m_hWnd, WM_LBUTTONUP, 0, at);
  g_lastClickMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return true;
}

bool SetBoxText(nivora::CMainDlg& dialog, int id, const wchar_t* text) {
  SWindow* box = dialog.FindChildByID(id);
  if (box == nullptr) return false;
  box->SetWindowText(text);
  return true;
}

// Returns the process's exit code; prints the figures on success.
int RunWizard(HINSTANCE instance, wchar_t** argv) {
  nivora::MemoryTimeline timeline;
  g_timeline = &timeline;
  nivora::WizardKit kit(instance);
  if (!kit.Ready()) {
    std::fprintf(stderr, "the UI resources did not load\n");
    return 1;
  }
  nivora::InstallService& service = nivora::InstallService::Instance();
  nivora::CMainDlg dialog(service);
  dialog.Create(GetActiveWindow(), 0, 0, 0, 0);
  dialog.SendMessage(WM_INITDIALOG);
  dialog.CenterWindow();
  dialog.ShowWindow(SW_SHOWNORMAL);
  nivora::ResponsivenessProbe probe(dialog.m_hWnd, nivora::WM_UI_INSTALL_FINISHED);
  nivora::DispatchMeter meter([&] { return Page(dialog); }, RegisterWindowMessageW(L"NivoraBenchResponsivenessProbe"),
                              nivora::WM_UI_INSTALL_FINISHED);
  InstalledMeter installedMeter(meter);

  if (!PumpUntil(dialog, [&] { return Page(dialog) == nivora::kPageModules; })) {
    std::fprintf(stderr, "the module page did not come\n");
    return 1;
  }
  const int modules = static_cast<int>(service.GetModules().size());
  for (int i = 0; i < modules; ++i) service.SetModuleSelected(i, true);
  if (!Click(dialog, L"btn_next_to_choose_res_directory") ||
      !PumpUntil(dialog, [&] { return Page(dialog) == nivora::kPageResourceFolder; }) ||
      !SetBoxText(dialog, 1000, argv[3]) || !SetBoxText(dialog, 1011, argv[4])) {
    std::fprintf(stderr, "the folder page did not come\n");
    return 1;
  }
  PumpFor(dialog, std::chrono::milliseconds(500));
  const double startupLongestMs = probe.LongestWaitMs();

  probe.Restart();
  meter.Restart();
  const SOUI::SKitWork workBefore = SOUI::KitWork();
  const auto start = Clock::now();
  if (!Click(dialog, L"next1") ||
      !PumpUntil(dialog, [&] { return Page(dialog) == nivora::kPageComplete; })) {
    std::fprintf(stderr, "the installation did not reach the complete page\n");
    return 1;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const SOUI::SKitWork& work = SOUI::KitWork();
  std::printf("click_ms=%.1f longest_wait_at_ms=%.0f kit_renders=%lld kit_draw_ms=%.1f kit_present_ms=%.1f kit_text_layers=%lld "
              "kit_text_ms=%.1f kit_pictures_taken=%lld kit_take_ms=%.1f\n",
              g_lastClickMs, probe.LongestWaitAtMs(), work.renders - workBefore.renders, work.drawMs - workBefore.drawMs,
              work.presentMs - workBefore.presentMs, work.textLayers - workBefore.textLayers,
              work.textMs - workBefore.textMs, work.picturesTaken - workBefore.picturesTaken,
              work.pictureTakeMs - workBefore.pictureTakeMs);
  meter.Print(stdout);
  std::printf("longest_wait_ms=%.1f behind_message=0x%X samples=%lld seconds=%.3f modules=%d "
              "with_complete_page_ms=%.1f behind_message=0x%X startup_longest_wait_ms=%.1f "
              "peak_working_set=%zu longest_post_gap_ms=%.1f\n",
              probe.LongestWaitMs(), probe.LongestWaitBehind(), probe.Answered(), seconds, modules,
              probe.OverallLongestWaitMs(), probe.OverallLongestWaitBehind(), startupLongestMs,
              nivora::PeakWorkingSet(), probe.LongestPostGapMs());
  timeline.Print(stdout);
  g_timeline = nullptr;
  std::fflush(stdout);
  dialog.DestroyWindow();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  return nivora::RunOnFreshProduct(
      argc, argv, {5}, "usage: wizard_bench DATA_FOLDER BASE_URL INSTALL_FOLDER RESOURCE_FOLDER", [argv] {
        return nivora::RunWithCom([argv] { return RunWizard(GetModuleHandleW(nullptr), argv); });
      });
}
