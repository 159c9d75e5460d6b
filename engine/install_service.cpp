#include "engine/install_service.h"

#include <io.h>
#include <process.h>

#include <memory>

#include "common/data_folder.h"
#include "common/handles.h"
#include "common/paths.h"
#include "engine/install_thread.h"
#include "engine/manifest_base_url.h"
#include "engine/manifest_thread.h"
#include "engine/resource_migration.h"
#include "engine/service_messages.h"
#include "system/install_facts.h"

namespace nivora {

InstallService& InstallService::Instance() {
  static InstallService instance;
  return instance;
}

bool InstallService::Init(HWND ui, InstallMode installMode, const void* package,
                          uint32_t size) {
  uiWindow = ui;
  mode = installMode;
  DetectLegacyInstallation();
  DetectInstallation();
  CreateServiceWindow();
  manifestBaseUrl = ReadManifestBaseUrl();
  CheckSettingsFile();
  packageData = package;
  packageSize = size;
  return true;
}

void InstallService::CheckSettingsFile() {
  std::wstring path = EnsureTrailingBackslash(GetDataFolder()) + L"settings.ini";
  // Mode 0 asks only whether the path exists, not whether it can be read; each attempt gets a copy
  // of this answer.
  settingsFilePresent = _waccess(path.c_str(), 0) == 0;
}

HANDLE InstallService::StartThread(unsigned(__stdcall* procedure)(void*), void* argument) {
  if (threadStarter != nullptr) return threadStarter(procedure, argument);
  // _beginthreadex gives 0 on failure, which becomes the null handle both callers test for; unlike
  // with _beginthread, the caller must close the handle.
  return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, procedure, argument, 0, nullptr));
}

bool InstallService::RequestManifest() {
  // The thread owns its copy and reports by message only; nothing waits for it.
  auto request = std::make_unique<ManifestRequest>();
  request->serviceWindow = serviceWindow.Get();
  request->mode = mode;
  request->manifestBaseUrl = manifestBaseUrl;
  request->packageData = packageData;
  request->packageSize = packageSize;
  request->publisherKey = publisherKey;
  UniqueHandle thread(StartThread(ManifestThread, request.get()));
  if (!thread) return false;
  request.release();
  return true;
}

std::unique_ptr<InstallAttempt> InstallService::MakeInstallAttempt() const {
  auto attempt = std::make_unique<InstallAttempt>();
  attempt->serviceWindow = serviceWindow.Get();
  attempt->mode = mode;
  attempt->modules = modules;
  attempt->rawManifest = rawManifest;
  attempt->migrationSource = MigrationSource(*this);
  attempt->settingsFilePresent = settingsFilePresent;
  attempt->publisherKey = publisherKey;
  attempt->manifestSignedAt = manifestSignedAt;
  InstallFacts& facts = attempt->facts;
  facts.installDir = installDir;
  facts.resourceDir = resourceDir;
  facts.version = GetMainVersion();
  facts.autoStart = autoStart;
  facts.legacyFound = legacyFound;
  facts.legacyProgramFolder = legacyProgramFolder;
  facts.previousFound = previousFound;
  facts.previousProgramFolder = previousEntry[kPreviousProgramFolder];
  return attempt;
}

bool InstallService::StartInstall() {
  // The thread owns its copy; a thread that cannot start takes nothing.
  std::unique_ptr<InstallAttempt> attempt = MakeInstallAttempt();
  UniqueHandle thread(StartThread(InstallThread, attempt.get()));
  if (!thread) return false;
  // InstallThread may already have deleted the attempt, so release only drops the pointer and
  // nothing may touch the attempt afterwards. Had the thread not started, the early return would
  // have freed it here.
  attempt.release();
  return true;
}

ModuleList InstallService::GetModules() const { return modules; }

ModuleRecord InstallService::GetModule(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= modules.size()) return ModuleRecord();
  return modules[index];
}

void InstallService::SetModuleSelected(int index, bool selected) {
  if (index < 0 || static_cast<size_t>(index) >= modules.size()) return;
  modules[index].selected = selected;
}

int64_t InstallService::GetRequiredSpace() const {
  int64_t bytes = 0;
  for (const ModuleRecord& module : modules) {
    // An archive counts unpacked, another file as downloaded: a selected archive of 30 bytes that
    // unpacks to 100 and a selected plain file of 5 need 105.
    if (module.selected) bytes += module.isArchive ? module.unzipSize : module.downloadSize;
  }
  return bytes;
}

void InstallService::SetInstallDir(const std::wstring& path) {
  if (path.empty()) return;
  installDir = TrimTrailingBackslash(path);
  // Each module carries its own copy of the folder, which RunExtractionPhase unpacks into, so both
  // must change together.
  for (ModuleRecord& module : modules) module.installFolder = installDir;
}

void InstallService::SetResourceDir(const std::wstring& path) {
  if (path.empty()) return;
  resourceDir = TrimTrailingBackslash(path);
}

void InstallService::SetAutoStart(bool on) { autoStart = on; }

std::vector<std::wstring> InstallService::GetProductFolders(const std::wstring& chosenInstallDir) const {
  std::vector<std::wstring> folders;
  if (legacyFound) folders.push_back(legacyProgramFolder);
  if (previousFound) folders.push_back(previousEntry[kPreviousProgramFolder]);
  if (!chosenInstallDir.empty()) folders.push_back(chosenInstallDir);
  return folders;
}

LegacyInfo InstallService::GetLegacyInfo() const {
  return LegacyInfo{legacyProgramFolder, legacyResourceFolder, legacyVersion};
}

std::wstring InstallService::GetMainVersion() const {
  for (const ModuleRecord& module : modules) {
    // Selection plays no part here: an unselected Main module still gives its version.
    if (module.appPath == L"Main") return module.widgetver;
  }
  return std::wstring();
}

std::wstring InstallService::GetLauncherPath() const { return ProductLauncherPath(installDir); }

}  // namespace nivora
