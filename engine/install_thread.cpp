#include "engine/install_thread.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "archive/all_test_7z.h"
#include "archive/extract_result.h"
#include "common/data_folder.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/reparse_points.h"
#include "common/text.h"
#include "engine/component_config_file.h"
#include "engine/package_check.h"
#include "engine/package_folder.h"
#include "engine/package_seal.h"
#include "engine/plain_file_name.h"
#include "engine/publisher_check.h"
#include "engine/resource_migration.h"
#include "engine/service_messages.h"
#include "net/http_download_to_file.h"
#include "net/http_get_to_memory.h"
#include "system/accepted_manifest_time.h"
#include "system/folder_dacl.h"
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
UnpackHook g_unpackHook;  // tests only; set while no attempt runs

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

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A file written into the data folder never follows a link placed there: the folder or
// the file being a reparse point counts as a file that cannot be written.
bool MayWriteDataFile(const std::wstring& dataFolder, const std::wstring& path) {
  return !IsReparsePoint(dataFolder) && !IsReparsePoint(path);
}

void PrepareDataFolderOnce(const InstallAttempt& attempt, const std::wstring& dataFolder) {
  if (g_dataFolderPrepared) return;
  if (MayWriteDataFile(dataFolder, ComponentConfigFilePath())) {
    WriteComponentConfigFile(attempt.rawManifest);
  }
  g_dataFolderPrepared = true;
}

// The install or the resource folder is no plain folder (a junction to elsewhere, a
// file): nothing goes into it, and the wizard asks as after a failed unpacking.
void ReportFolderRefused(const InstallAttempt& attempt, const std::wstring& folder) {
  OutputDebugStringW((L"InstallThread: not a plain folder, refused: " + folder).c_str());
  ReportExtraction(attempt, std::wstring(), false);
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

// The publisher's signature and the manifest's MD5. The unpacked embedded package is
// part of the executable and needs no signature.
bool PackageIsGenuine(const InstallAttempt& attempt, const PublisherCheck& check,
                      const ModuleRecord& module) {
  const std::wstring package = PackageOf(attempt, module);
  const bool signedByPublisher =
      IsLocal(attempt) || check.AcceptsFile(module.downLoadUrl, package);
  return signedByPublisher && PackageMatchesMd5(package, module.md5);
}

// A package that fails its check is never unpacked; the attempt ends like a failed
// download.
void RefusePackage(const InstallAttempt& attempt, const ModuleRecord& module) {
  DiscardDownloadedPackage(attempt, module);
  ReportDownloadFailure(attempt, module.appPath);
}

// Checked as soon as it is present, so that no module is unpacked before every package
// is known to be the publisher's.
bool VerifyPackage(const InstallAttempt& attempt, const PublisherCheck& check,
                   const ModuleRecord& module) {
  if (PackageIsGenuine(attempt, check, module)) return true;
  RefusePackage(attempt, module);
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
  const std::wstring path = EnsureTrailingBackslash(dataFolder) + name;
  if (!MayWriteDataFile(dataFolder, path) || !WriteFileBytes(path, bytes)) {
    ReportDownloadFailure(attempt, module.appPath);
    return false;
  }
  return true;
}

// The archive of an extra package: the file in the unpacked embedded package, or a
// new file in the package folder it is downloaded to. Empty when there is none.
std::wstring FetchExtraPackage(const InstallAttempt& attempt, const std::wstring& url,
                               const std::wstring& prefix) {
  if (IsLocal(attempt)) return url;
  const std::wstring archive = NewPackageFileName(prefix + NewGuidText());
  if (!archive.empty()) HttpDownloadToFile(nullptr, url, archive, std::wstring()).Perform();
  return archive;
}

// Sealed from its check to the end of its unpacking, so what the signature vouched for
// is what is unpacked. A download the signature does not vouch for goes (after the
// seal, which keeps it from being deleted). Failures are ignored like the download's.
void UnpackExtraPackage(const InstallAttempt& attempt, const PublisherCheck& check,
                        const std::wstring& url, const std::wstring& prefix,
                        const std::wstring& folder) {
  const std::wstring archive = FetchExtraPackage(attempt, url, prefix);
  if (archive.empty()) return;
  bool vouched = false;
  {
    const PackageSeal seal(archive);
    vouched = seal.IsHeld() && (IsLocal(attempt) || check.AcceptsFile(url, archive));
    if (vouched) ExtractInto(archive, folder);
  }
  if (vouched || IsLocal(attempt)) return;
  DeleteFileW(archive.c_str());
  DeleteFileW((archive + L".temp").c_str());
}

void InstallMainResources(const InstallAttempt& attempt, const PublisherCheck& check,
                          const ModuleRecord& module, const std::wstring& dataFolder) {
  if (module.appPath != L"Main" || module.resourceUrl.empty() || attempt.settingsFilePresent) {
    return;
  }
  UnpackExtraPackage(attempt, check, module.resourceUrl, L"mainresource", dataFolder);
}

void InstallDefaultWallpaper(const InstallAttempt& attempt, const PublisherCheck& check,
                             const ModuleRecord& module) {
  if (module.appPath != L"WallPaper" || module.defaultPaperUrl.empty() ||
      !ResourceFolderLacksTheme(attempt.facts.resourceDir)) {
    return;
  }
  UnpackExtraPackage(attempt, check, module.defaultPaperUrl, L"defaultpaper",
                     attempt.facts.resourceDir);
}

// A module an earlier attempt unpacked is unpacked again from its kept package; one
// whose package was discarded since (it failed its check again, or its archive turned
// out broken) has it fetched and checked anew. Its extra files stay as installed.
bool RefetchDiscardedPackage(InstallAttempt& attempt, const PublisherCheck& check,
                             const ModuleRecord& module) {
  if (IsLocal(attempt) || Exists(module.packageFile)) return true;
  return FetchPackage(attempt, module) && VerifyPackage(attempt, check, module);
}

// Every selected module: the package, and for those not extracted by an earlier
// attempt its extra file and its extra packages. False when the attempt has ended.
bool RunDownloadPhase(InstallAttempt& attempt, const PublisherCheck& check,
                      const ModuleList& modules, const std::wstring& dataFolder) {
  for (const ModuleRecord& module : modules) {
    if (!module.selected) continue;
    if (module.extracted) {
      if (!RefetchDiscardedPackage(attempt, check, module)) return false;
      continue;
    }
    if (!FetchPackage(attempt, module) || !VerifyPackage(attempt, check, module) ||
        !FetchExtraFile(attempt, check, module, dataFolder)) {
      return false;
    }
    InstallMainResources(attempt, check, module, dataFolder);
    InstallDefaultWallpaper(attempt, check, module);
  }
  return true;
}

enum class Unpacking { Done, Refused, Missing, Failed, Broken };

// The package is sealed, checked again and unpacked under the one seal: whatever
// happened to the file since its first check (another process of the user could have
// replaced it), what is unpacked is what the check saw.
Unpacking UnpackSealed(const InstallAttempt& attempt, const PublisherCheck& check,
                       const ModuleRecord& module, const std::wstring& package) {
  const PackageSeal seal(package);
  if (!seal.IsHeld()) return Exists(package) ? Unpacking::Refused : Unpacking::Missing;
  if (!PackageIsGenuine(attempt, check, module)) return Unpacking::Refused;
  CreateFolderTree(module.installFolder);
  all_test_7z extractor;
  if (extractor.ExtractArchiveFile(package, module.installFolder)) return Unpacking::Done;
  return IsArchiveFault(extractor.LastResult()) ? Unpacking::Broken : Unpacking::Failed;
}

// Only an archive that can never unpack loses its package (the next attempt fetches it
// again, even for a module unpacked before). A cause that may pass (a full drive, a
// file in use) keeps it, so that the retry can unpack it once the cause is gone.
bool UnpackModule(const InstallAttempt& attempt, const PublisherCheck& check,
                  const ModuleRecord& module) {
  const std::wstring package = PackageOf(attempt, module);
  if (g_unpackHook) g_unpackHook(module.appPath, package);
  const Unpacking unpacking = UnpackSealed(attempt, check, module, package);
  if (unpacking == Unpacking::Refused) {
    RefusePackage(attempt, module);  // released by now, so it can go
    return false;
  }
  if (unpacking == Unpacking::Broken) DiscardDownloadedPackage(attempt, module);
  ReportExtraction(attempt, module.appPath, unpacking == Unpacking::Done);
  return unpacking == Unpacking::Done;
}

// Every selected module, also those an earlier attempt extracted. False when one
// failed, which ends the attempt.
bool RunExtractionPhase(const InstallAttempt& attempt, const PublisherCheck& check,
                        const ModuleList& modules) {
  for (const ModuleRecord& module : modules) {
    if (module.selected && !UnpackModule(attempt, check, module)) return false;
  }
  return true;
}

void RunAttempt(InstallAttempt& attempt) {
  const InstallFacts& facts = attempt.facts;
  const std::wstring dataFolder = GetDataFolder();
  PrepareDataFolderOnce(attempt, dataFolder);
  if (!CreateProductFolder(facts.resourceDir)) {
    ReportFolderRefused(attempt, facts.resourceDir);
    return;
  }
  CreateFolderTree(EnsureTrailingBackslash(dataFolder) + L"Data");
  MigrateResourcesOnce(attempt);
  const PublisherCheck check(attempt.publisherKey, attempt.manifestSignedAt);
  if (!RunDownloadPhase(attempt, check, attempt.modules, dataFolder)) return;
  // After every package is present and before any is unpacked, so that an install
  // folder equal to the earlier one is emptied first.
  RemovePreviousProgramFolder(facts);
  if (!CreateProductFolder(facts.installDir)) {
    ReportFolderRefused(attempt, facts.installDir);
    return;
  }
  if (!RunExtractionPhase(attempt, check, attempt.modules)) return;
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

void SetUnpackHookForTesting(UnpackHook hook) { g_unpackHook = std::move(hook); }

void ResetInstallOnceStepsForTesting() {
  g_dataFolderPrepared = false;
  g_resourcesMigrated = false;
}

}  // namespace nivora
