// A whole installation through the install pipeline with no wizard: the manifest from
// the local server (devconfig.ini), every module selected, then StartInstall's thread
// downloads, verifies, unpacks and registers while a stand-in main window receives the
// reports. Prints the figures the benchmark scripts compare: the pipeline's seconds
// (StartInstall to WM_UI_INSTALL_FINISHED) and the process's peak working set. With a
// publisher key (a minisign public key line) every download is checked against it, as in
// a release build.
//   install_bench.exe DATA_FOLDER BASE_URL INSTALL_FOLDER RESOURCE_FOLDER [PUBLISHER_KEY]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/common/main_window_stand_in.h"
#include "bench/common/process_memory.h"
#include "bench/common/program_start.h"
#include "common/text.h"
#include "engine/install_service.h"
#include "engine/service_messages.h"

namespace {

constexpr unsigned kManifestGuardSeconds = 600;
constexpr unsigned kInstallGuardSeconds = 3600;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The downloaded packages stay after an installation; repeated runs would pile them up.
void DeletePackageFiles(const nivora::ModuleList& modules) {
  for (const nivora::ModuleRecord& module : modules) {
    DeleteFileW(module.packageFile.c_str());
    DeleteFileW((module.packageFile + L".temp").c_str());
  }
}

long long CountOf(const nivora::MainWindowStandIn& window, UINT message) {
  const auto found = window.Counts().find(message);
  return found == window.Counts().end() ? 0 : found->second;
}

// Returns the process's exit code; prints the figures on success.
int RunInstallation(int argc, wchar_t** argv) {
  nivora::MainWindowStandIn mainWindow;
  nivora::InstallService& service = nivora::InstallService::Instance();
  service.Init(mainWindow.Handle(), nivora::InstallMode::Online, nullptr, 0);
  if (argc == 6) service.SetPublisherKey(nivora::WideToUtf8(argv[5]));

  const auto manifestStart = std::chrono::steady_clock::now();
  service.RequestManifest();
  if (mainWindow.WaitFor(nivora::WM_UI_MANIFEST_RESULT, kManifestGuardSeconds) !=
      nivora::StageEnd::kSucceeded) {
    std::fprintf(stderr, "the manifest failed\n");
    return 1;
  }
  const double manifestSeconds = SecondsSince(manifestStart);

  const int modules = static_cast<int>(service.GetModules().size());
  for (int i = 0; i < modules; ++i) service.SetModuleSelected(i, true);
  service.SetInstallDir(argv[3]);
  service.SetResourceDir(argv[4]);

  const auto installStart = std::chrono::steady_clock::now();
  service.StartInstall();
  const nivora::StageEnd end = mainWindow.WaitFor(nivora::WM_UI_INSTALL_FINISHED, kInstallGuardSeconds);
  const double installSeconds = SecondsSince(installStart);
  DeletePackageFiles(service.GetModules());
  if (end != nivora::StageEnd::kSucceeded) {
    std::fprintf(stderr, "the installation %s\n",
                 end == nivora::StageEnd::kFailed ? "failed" : "did not end in time");
    return 1;
  }
  std::printf("seconds=%.3f manifest_seconds=%.3f modules=%d download_reports=%lld "
              "extract_reports=%lld peak_working_set=%zu\n",
              installSeconds, manifestSeconds, modules,
              CountOf(mainWindow, nivora::WM_UI_DOWNLOAD_PROGRESS),
              CountOf(mainWindow, nivora::WM_UI_EXTRACT_PROGRESS), nivora::PeakWorkingSet());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  return nivora::RunOnFreshProduct(argc, argv, {5, 6},
                                   "usage: install_bench DATA_FOLDER BASE_URL INSTALL_FOLDER "
                                   "RESOURCE_FOLDER [PUBLISHER_KEY]",
                                   [argc, argv] { return RunInstallation(argc, argv); });
}
