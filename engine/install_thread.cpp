#include "engine/install_thread.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "archive/all_test_7z.h"
#include "common/data_folder.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/text.h"
#include "engine/component_config_file.h"
#include "engine/install_service.h"
#include "engine/package_check.h"
#include "engine/plain_file_name.h"
#include "engine/publisher_check.h"
#include "engine/resource_migration.h"
#include "engine/service_messages.h"
#include "net/http_download_to_file.h"
#include "net/http_get_to_memory.h"
#include "system/install_facts.h"
#include "system/product_registration.h"
#include "system/program_folder_removal.h"
#include "system/resource_theme.h"

namespace nivora {
namespace {

// Once per process: a retry neither rewrites the component configuration file nor
// migrates again.
std::atomic<bool> g_dataFolderPrepared{false};
std::atomic<bool> g_resourcesMigrated{false};

bool IsLocal(const InstallService& service) { return service.mode == InstallMode::LocalPackage; }

// Downloaded in the online mode; in the unpacked embedded package in the local mode.
std::wstring PackageOf(const InstallService& service, const ModuleRecord& module) {
  return IsLocal(service) ? module.downLoadUrl : module.packageFile;
}

void ReportDownloadFailure(const InstallService& service, const std::wstring& appPath) {
  auto report = std::make_unique<RawDownloadProgress>();
  report->name = appPath;
  PostRecord(service.serviceWindow, WM_SVC_DOWNLOAD_PROGRESS, 0, std::move(report));
}

void ReportExtraction(const InstallService& service, const std::wstring& appPath,
                      bool extracted) {
  auto report = std::make_unique<RawExtractProgress>();
  report->percent = extracted ? 100 : 0;
  report->name = appPath;
  PostRecord(service.serviceWindow, WM_SVC_EXTRACT_PROGRESS, extracted ? 1 : 0,
             std::move(report));
}

bool ExtractInto(const std::wstring& archive, const std::wstring& folder) {
  CreateFolderTree(folder);
  all_test_7z extractor;
  return extractor.ExtractArchiveFile(archive, folder);
}

void PrepareDataFolderOnce(const InstallService& service) {
  if (g_dataFolderPrepared) return;
  WriteComponentConfigFile(service.rawManifest);
  g_dataFolderPrepared = true;
}

void MigrateResourcesOnce(const InstallService& service) {
  if (g_resourcesMigrated) return;
  const std::wstring source = MigrationSource(service);
  if (!source.empty()) MigrateResourceFolder(source, service.resourceDir, service.serviceWindow);
  g_resourcesMigrated = true;
}

// A package file that already has the announced size counts as downloaded; anything
// else is fetched, resuming from the partial file an earlier attempt left. False ends
// the attempt (a cancelled download ends it without a message).
bool FetchPackage(InstallService& service, const ModuleRecord& module) {
  if (IsLocal(service) || FileSizeOf(module.packageFile) == module.downloadSize) return true;
  HttpDownloadToFile download(&service, module.downLoadUrl, module.packageFile, module.appPath);
  const int32_t result = download.Perform();
  if (result == kDownloadComplete) return true;
  if (result == kDownloadFailed) ReportDownloadFailure(service, module.appPath);
  return false;
}

// A package without the publisher's signature, or that differs from the manifest's
// MD5, is never unpacked. A downloaded one goes, with its partial file, so that the
// wizard's retry fetches it afresh; the unpacked embedded package is part of the
// executable, needs no signature and stays as it is.
bool VerifyPackage(const InstallService& service, const PublisherCheck& check,
                   const ModuleRecord& module) {
  const std::wstring package = PackageOf(service, module);
  const bool signedByPublisher = IsLocal(service) || check.AcceptsFile(module.downLoadUrl, package);
  if (signedByPublisher && PackageMatchesMd5(package, module.md5)) return true;
  if (!IsLocal(service)) {
    DeleteFileW(package.c_str());
    DeleteFileW((package + L".temp").c_str());
  }
  ReportDownloadFailure(service, module.appPath);
  return false;
}

// The file named by configUrl goes into the data folder under the address's last
// name. A name that could leave the data folder is skipped: the attempt goes on
// without that file.
bool FetchExtraFile(const InstallService& service, const PublisherCheck& check,
                    const ModuleRecord& module, const std::wstring& dataFolder) {
  if (module.configUrl.empty()) return true;
  const std::wstring name = PlainFileNameOf(module.configUrl);
  if (name.empty()) {
    OutputDebugStringW((L"InstallThread: extra file skipped: " + module.configUrl).c_str());
    return true;
  }
  Bytes bytes;
  if (IsLocal(service)) {
    bytes = ReadFileBytes(module.configUrl);  // a missing file gives an empty one
  } else if (!HttpGetToMemory(module.configUrl, &bytes).Perform() ||
             !check.AcceptsBytes(module.configUrl, bytes)) {
    ReportDownloadFailure(service, module.appPath);
    return false;
  }
  // A file cut short by a full drive fails the attempt like a failed fetch; the retry
  // writes it again.
  if (!WriteFileBytes(EnsureTrailingBackslash(dataFolder) + name, bytes)) {
    ReportDownloadFailure(service, module.appPath);
    return false;
  }
  return true;
}

// The archive of an extra package: the file in the unpacked embedded package, or a
// new temporary file it is downloaded to (kept once the publisher's signature vouches
// for it, deleted otherwise). Its failures surface as a failed extraction, which is
// ignored like they are.
std::wstring FetchExtraPackage(const InstallService& service, const PublisherCheck& check,
                               const std::wstring& url, const std::wstring& prefix) {
  if (IsLocal(service)) return url;
  const std::wstring archive = MakeTempFileName(prefix + NewGuidText());
  if (archive.empty()) return archive;
  HttpDownloadToFile(nullptr, url, archive, std::wstring()).Perform();
  if (check.AcceptsFile(url, archive)) return archive;
  DeleteFileW(archive.c_str());
  DeleteFileW((archive + L".temp").c_str());
  return std::wstring();
}

void InstallMainResources(const InstallService& service, const PublisherCheck& check,
                          const ModuleRecord& module, const std::wstring& dataFolder) {
  if (module.appPath != L"Main" || module.resourceUrl.empty() || service.settingsFilePresent) {
    return;
  }
  const std::wstring archive =
      FetchExtraPackage(service, check, module.resourceUrl, L"mainresource");
  if (!archive.empty()) ExtractInto(archive, dataFolder);
}

void InstallDefaultWallpaper(const InstallService& service, const PublisherCheck& check,
                             const ModuleRecord& module) {
  if (module.appPath != L"WallPaper" || module.defaultPaperUrl.empty() ||
      !ResourceFolderLacksTheme(service.resourceDir)) {
    return;
  }
  const std::wstring archive =
      FetchExtraPackage(service, check, module.defaultPaperUrl, L"defaultpaper");
  if (!archive.empty()) ExtractInto(archive, service.resourceDir);
}

// Every selected module not extracted by an earlier attempt: its package, its extra
// file and its extra packages. False when the attempt has ended.
bool RunDownloadPhase(InstallService& service, const PublisherCheck& check,
                      const ModuleList& modules, const std::wstring& dataFolder) {
  for (const ModuleRecord& module : modules) {
    if (!module.selected || module.extracted) continue;
    if (!FetchPackage(service, module) || !VerifyPackage(service, check, module) ||
        !FetchExtraFile(service, check, module, dataFolder)) {
      return false;
    }
    InstallMainResources(service, check, module, dataFolder);
    InstallDefaultWallpaper(service, check, module);
  }
  return true;
}

// Every selected module, also those an earlier attempt extracted. False when one
// failed, which ends the attempt.
bool RunExtractionPhase(const InstallService& service, const ModuleList& modules) {
  for (const ModuleRecord& module : modules) {
    if (!module.selected) continue;
    const bool extracted = ExtractInto(PackageOf(service, module), module.installFolder);
    ReportExtraction(service, module.appPath, extracted);
    if (!extracted) return false;
  }
  return true;
}

// The product version comes from the attempt's own list: the service's list belongs
// to the user-interface thread.
std::wstring MainVersionOf(const ModuleList& modules) {
  for (const ModuleRecord& module : modules) {
    if (module.appPath == L"Main") return module.widgetver;
  }
  return std::wstring();
}

InstallFacts FactsOf(const InstallService& service, const std::wstring& installDir,
                     const ModuleList& modules) {
  InstallFacts facts;
  facts.installDir = installDir;
  facts.resourceDir = service.resourceDir;
  facts.version = MainVersionOf(modules);
  facts.autoStart = service.autoStart;
  facts.legacyFound = service.legacyFound;
  facts.legacyProgramFolder = service.legacyProgramFolder;
  facts.previousFound = service.previousFound;
  facts.previousProgramFolder = service.previousEntry[kPreviousProgramFolder];
  return facts;
}

void RunAttempt(InstallService& service, const ModuleList& modules,
                const PublisherCheck& check) {
  const std::wstring installDir = service.installDir;
  const std::wstring dataFolder = GetDataFolder();
  PrepareDataFolderOnce(service);
  CreateFolderTree(service.resourceDir);
  CreateFolderTree(EnsureTrailingBackslash(dataFolder) + L"Data");
  MigrateResourcesOnce(service);
  if (!RunDownloadPhase(service, check, modules, dataFolder)) return;
  const InstallFacts facts = FactsOf(service, installDir, modules);
  // After every package is present and before any is unpacked, so that an install
  // folder equal to the earlier one is emptied first.
  RemovePreviousProgramFolder(facts);
  CreateFolderTree(installDir);
  if (!RunExtractionPhase(service, modules)) return;
  RegisterProduct(facts);
  PostMessageW(service.serviceWindow, WM_SVC_INSTALL_DONE, 0, 0);
}

}  // namespace

unsigned __stdcall InstallThread(void* argument) {
  std::unique_ptr<InstallAttempt> attempt(static_cast<InstallAttempt*>(argument));
  RunAttempt(*attempt->service, attempt->modules, PublisherCheck(attempt->publisherKey));
  return 0;
}

void ResetInstallOnceStepsForTesting() {
  g_dataFolderPrepared = false;
  g_resourcesMigrated = false;
}

}  // namespace nivora
