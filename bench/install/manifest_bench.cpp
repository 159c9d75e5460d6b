// The manifest phase through the install service: devconfig.ini points the manifest at
// the local server, the service's manifest thread fetches it with every image and
// every package HEAD, and the module list arrives at a stand-in main window. Prints the
// figures the benchmark script compares.
//   manifest_bench.exe DATA_FOLDER BASE_URL EXPECTED_MODULES
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/common/main_window_stand_in.h"
#include "bench/common/process_memory.h"
#include "bench/common/program_start.h"
#include "engine/install_service.h"
#include "engine/service_messages.h"

namespace {

constexpr unsigned kGuardSeconds = 600;

// Every module has its image and its package's size, as the server has them all.
bool ModulesComplete(const nivora::ModuleList& modules, size_t expected) {
  if (modules.size() != expected) return false;
  for (const nivora::ModuleRecord& module : modules) {
    if (module.downloadSize <= 0) return false;
    if (!module.smallEnableImgUrl.empty() && module.iconBytes.empty()) return false;
  }
  return true;
}

// The manifest thread makes one empty temporary file per module; repeated runs would
// pile them up in the temporary folder.
void DeletePackageFiles(const nivora::ModuleList& modules) {
  for (const nivora::ModuleRecord& module : modules) DeleteFileW(module.packageFile.c_str());
}

// Returns the process's exit code; prints the figures on success.
int RunManifestPhase(wchar_t** argv) {
  nivora::MainWindowStandIn mainWindow;
  nivora::InstallService& service = nivora::InstallService::Instance();
  service.Init(mainWindow.Handle(), nivora::InstallMode::Online, nullptr, 0);

  const auto start = std::chrono::steady_clock::now();
  service.RequestManifest();
  const nivora::StageEnd end = mainWindow.WaitFor(nivora::WM_UI_MANIFEST_RESULT, kGuardSeconds);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const nivora::ModuleList modules = service.GetModules();
  DeletePackageFiles(modules);
  const size_t expected = static_cast<size_t>(std::wcstoul(argv[3], nullptr, 10));
  if (end != nivora::StageEnd::kSucceeded || !ModulesComplete(modules, expected)) {
    std::fprintf(stderr, "the manifest phase failed (%zu modules)\n", modules.size());
    return 1;
  }
  std::printf("seconds=%.3f modules=%zu peak_working_set=%zu\n", seconds, modules.size(),
              nivora::PeakWorkingSet());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  return nivora::RunOnFreshProduct(argc, argv, {4},
                                   "usage: manifest_bench DATA_FOLDER BASE_URL EXPECTED_MODULES",
                                   [argv] { return RunManifestPhase(argv); });
}
