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
#include "engine/package_check.h"
#include "engine/plain_file_name.h"
#include "engine/publisher_check.h"
#include "engine/resource_migration.h"
#include "engine/service_messages.h"
#include "net/http_download_to_file.h"
#include "net/http_get_to_memory.h"
#include "system/accepted_manifest_time.h"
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

// An extra file is a component's configuration, a few kilobytes.
constexpr size_t kExtraFileMaxBytes = 4 * 1024 * 1024;

bool IsLocal(const InstallAttempt& attempt) { return attempt.mode == InstallMode::LocalPackage; }

// Downloaded in the online mode; in the unpacked embedded package in the local mode.
std::wstring PackageOf(const InstallAttempt& attempt, const ModuleRecord& module) {
  return IsLocal(attempt) ? module.downLoadUrl : module.packageFile;
}

void ReportDownloadFailure(const InstallAttempt& attempt, const std::wstring& appPath) {
  auto report = std::make_unique<RawDownloadProgress>();
  report->name = appPath;
  PostRecord(attempt.serviceWindow, WM_SVC_DOWNLOAD_PROGRESS, 0, std::move(report));
}

void ReportExtraction(const InstallAttempt& attempt, const std::wstring& appPath,
                      bool extracted) {
  auto report = std::make_unique<RawExtractProgress>();
  report->percent = extracted ? 100 : 0;
  report->name = appPath;
  PostRecord(attempt.serviceWindow, WM_SVC_EXTRACT_PROGRESS, extracted ? 1 : 0,
             std::move(report));
}

bool ExtractInto(const std::wstring& archive, const std::wstring& folder) {
  CreateFolderTree(folder);
  all_test_7z extractor;
  return extractor.ExtractArchiveFile(archive, folder);
}

void PrepareDataFolderOnce(const InstallAttempt& attempt) {
  if (g_dataFolderPrepared) return;
  WriteComponentConfigFile(attempt.rawManifest);
  g_dataFolderPrepared = true;
}

void MigrateResourcesOnce(const InstallAttempt& attempt) {
  if (g_resourcesMigrated) return;
  const std::wstring& source = attempt.migrationSource;
  if (!source.empty()) {
    MigrateResourceFolder(source, attempt.facts.resourceDir, attempt.serviceWindow);
  }
  g_resourcesMigrated = true;
}

// A package file that already has the announced size counts as downloaded; anything
// else is fetched, resuming from the partial file an earlier attempt left. False ends
// the attempt (a cancelled download ends it without a message).
bool FetchPackage(InstallAttempt& attempt, const ModuleRecord& module) {
  if (IsLocal(attempt) || FileSizeOf(module.packageFile) == module.downloadSize) return true;
  HttpDownloadToFile download(&attempt, module.downLoadUrl, module.packageFile, module.appPath,
                              module.downloadSize);
  const int32_t result = download.Perform();
  if (result == kDownloadComplete) return true;
  if (result == kDownloadFailed) ReportDownloadFailure(attempt, module.appPath);
  return false;
}

// A downloaded package that cannot be used goes, with its partial file, so that the
// wizard's retry fetches it afresh; the unpacked embedded package is no download and
// stays as it is.
void DiscardDownloadedPackage(const InstallAttempt& attempt, const ModuleRecord& module) {
  if (IsLocal(attempt)) return;
  DeleteFileW(module.packageFile.c_str());
  DeleteFileW((module.packageFile + L".temp").c_str());
}

// A package without the publisher's signature, or that differs from the manifest's
// MD5, is never unpacked. The unpacked embedded package is part of the executable and
// needs no signature.
bool VerifyPackage(const InstallAttempt& attempt, const PublisherCheck& check,
                   const ModuleRecord& module) {
  const std::wstring package = PackageOf(attempt, module);
  const bool signedByPublisher =
      IsLocal(attempt) || check.AcceptsFile(module.downLoadUrl, package);
  if (signedByPublisher && PackageMatchesMd5(package, module.md5)) return true;
  DiscardDownloadedPackage(attempt, module);
  ReportDownloadFailure(attempt, module.appPath);
  return false;
}

// The file named by configUrl goes into the data folder under the address's last
// name. A name that could leave the data folder is skipped: the attempt goes on
// without that file.
bool FetchExtraFile(const InstallAttempt& attempt, const PublisherCheck& check,
                    const ModuleRecord& module, const std::wstring& dataFolder) {
  if (module.configUrl.empty()) return true;
  const std::wstring name = PlainFileNameOf(module.configUrl);
  if (name.empty()) {
    OutputDebugStringW((L"InstallThread: extra file skipped: " + module.configUrl).c_str());
    return true;
  }
  Bytes bytes;
  if (IsLocal(attempt)) {
    bytes = ReadFileBytes(module.configUrl);  // a missing file gives an empty one
  } else if (!HttpGetToMemory(module.configUrl, &bytes, kExtraFileMaxBytes).Perform() ||
             !check.AcceptsBytes(module.configUrl, bytes)) {
    ReportDownloadFailure(attempt, module.appPath);
    return false;
  }
  // A file cut short by a full drive fails the attempt like a failed fetch; the retry
  // writes it again.
  if (!WriteFileBytes(EnsureTrailingBackslash(dataFolder) + name, bytes)) {
    ReportDownloadFailure(attempt, module.appPath);
    return false;
  }
  return true;
}

// The archive of an extra package: the file in the unpacked embedded package, or a
// new temporary file it is downloaded to (kept once the publisher's signature vouches
// for it, deleted otherwise). Its failures surface as a failed extraction, which is
// ignored like they are.
std::wstring FetchExtraPackage(const InstallAttempt& attempt, const PublisherCheck& check,
                               const std::wstring& url, const std::wstring& prefix) {
  if (IsLocal(attempt)) return url;
  const std::wstring archive = MakeTempFileName(prefix + NewGuidText());
  if (archive.empty()) return archive;
  HttpDownloadToFile(nullptr, url, archive, std::wstring()).Perform();
  if (check.AcceptsFile(url, archive)) return archive;
  DeleteFileW(archive.c_str());
  DeleteFileW((archive + L".temp").c_str());
  return std::wstring();
}

void InstallMainResources(const InstallAttempt& attempt, const PublisherCheck& check,
                          const ModuleRecord& module, const std::wstring& dataFolder) {
  if (module.appPath != L"Main" || module.resourceUrl.empty() || attempt.settingsFilePresent) {
    return;
  }
  const std::wstring archive =
      FetchExtraPackage(attempt, check, module.resourceUrl, L"mainresource");
  if (!archive.empty()) ExtractInto(archive, dataFolder);
}

void InstallDefaultWallpaper(const InstallAttempt& attempt, const PublisherCheck& check,
                             const ModuleRecord& module) {
  if (module.appPath != L"WallPaper" || module.defaultPaperUrl.empty() ||
      !ResourceFolderLacksTheme(attempt.facts.resourceDir)) {
    return;
  }
  const std::wstring archive =
      FetchExtraPackage(attempt, check, module.defaultPaperUrl, L"defaultpaper");
  if (!archive.empty()) ExtractInto(archive, attempt.facts.resourceDir);
}

// Every selected module not extracted by an earlier attempt: its package, its extra
// file and its extra packages. False when the attempt has ended.
bool RunDownloadPhase(InstallAttempt& attempt, const PublisherCheck& check,
                      const ModuleList& modules, const std::wstring& dataFolder) {
  for (const ModuleRecord& module : modules) {
    if (!module.selected || module.extracted) continue;
    if (!FetchPackage(attempt, module) || !VerifyPackage(attempt, check, module) ||
        !FetchExtraFile(attempt, check, module, dataFolder)) {
      return false;
    }
    InstallMainResources(attempt, check, module, dataFolder);
    InstallDefaultWallpaper(attempt, check, module);
  }
  return true;
}

// Every selected module, also those an earlier attempt extracted. False when one
// failed, which ends the attempt.
bool RunExtractionPhase(const InstallAttempt& attempt, const ModuleList& modules) {
  for (const ModuleRecord& module : modules) {
    if (!module.selected) continue;
    const bool extracted = ExtractInto(PackageOf(attempt, module), module.installFolder);
    // A package of the right size that does not unpack (no md5 to tell) would
    // otherwise be kept and fail again on every retry.
    if (!extracted) DiscardDownloadedPackage(attempt, module);
    ReportExtraction(attempt, module.appPath, extracted);
    if (!extracted) return false;
  }
  return true;
}

void RunAttempt(InstallAttempt& attempt) {
  const InstallFacts& facts = attempt.facts;
  const std::wstring dataFolder = GetDataFolder();
  PrepareDataFolderOnce(attempt);
  CreateFolderTree(facts.resourceDir);
  CreateFolderTree(EnsureTrailingBackslash(dataFolder) + L"Data");
  MigrateResourcesOnce(attempt);
  const PublisherCheck check(attempt.publisherKey, attempt.manifestSignedAt);
  if (!RunDownloadPhase(attempt, check, attempt.modules, dataFolder)) return;
  // After every package is present and before any is unpacked, so that an install
  // folder equal to the earlier one is emptied first.
  RemovePreviousProgramFolder(facts);
  CreateFolderTree(facts.installDir);
  if (!RunExtractionPhase(attempt, attempt.modules)) return;
  RegisterProduct(facts);
  RecordAcceptedManifestTime(attempt.manifestSignedAt);  // no older release from now on
  PostMessageW(attempt.serviceWindow, WM_SVC_INSTALL_DONE, 0, 0);
}

}  // namespace

void InstallAttempt::OnDownloadProgress(int32_t percent, int64_t downloaded, int64_t total,
                                        int32_t tag, const std::wstring& name) {
  auto report = std::make_unique<RawDownloadProgress>();
  report->percent = percent;
  report->downloaded = downloaded;
  report->total = total;
  report->tag = tag;
  report->name = name;
  PostRecord(serviceWindow, WM_SVC_DOWNLOAD_PROGRESS, 1, std::move(report));
}

unsigned __stdcall InstallThread(void* argument) {
  std::unique_ptr<InstallAttempt> attempt(static_cast<InstallAttempt*>(argument));
  RunAttempt(*attempt);
  return 0;
}

void ResetInstallOnceStepsForTesting() {
  g_dataFolderPrepared = false;
  g_resourcesMigrated = false;
}

}  // namespace nivora
