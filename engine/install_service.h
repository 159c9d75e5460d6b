// The process-wide install engine: the user's choices, what it detected about an
// earlier installation, the module list from the manifest and the hidden service
// window through which the worker threads report.
//
// Every operation runs on the user-interface thread. Worker threads never touch the
// module list: they work on copies and report by posting WM_SVC_* messages to the
// service window, whose procedure (also on the UI thread) updates the list and posts
// one WM_UI_* message to the main window. The fields a worker reads are set before it
// starts and are not changed while it runs, so no lock is needed.
#ifndef NIVORA_ENGINE_INSTALL_SERVICE_H
#define NIVORA_ENGINE_INSTALL_SERVICE_H

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/files.h"
#include "engine/install_mode.h"
#include "engine/module_record.h"
#include "engine/publisher_check.h"
#include "net/http_download_callback.h"

namespace nivora {

// The texts kept about a current-generation installation, in this order.
enum PreviousEntryText {
  kPreviousPublisher = 0,
  kPreviousDisplayName,
  kPreviousDisplayIcon,
  kPreviousDisplayVersion,
  kPreviousInstallDate,
  kPreviousProgramFolder,   // "InstallLocation", one trailing backslash removed
  kPreviousResourceFolder,  // the user's "installBiZhiDir", trimmed, with backslashes
  kPreviousUninstallString,
  kPreviousUrlInfoAbout,
  kPreviousEntryTextCount
};
using PreviousEntry = std::array<std::wstring, kPreviousEntryTextCount>;

// What was found of an older-generation installation.
struct LegacyInfo {
  std::wstring programFolder;
  std::wstring resourceFolder;
  std::wstring version;
};

class InstallService : public IHttpDownloadToFileCalback {
 public:
  // The product's one instance, constructed on first use.
  static InstallService& Instance();

  // The product goes through Instance(); tests build their own instances to run the
  // detection again on registry records they prepared.
  InstallService() = default;
  ~InstallService();
  InstallService(const InstallService&) = delete;
  InstallService& operator=(const InstallService&) = delete;

  // Detects an earlier installation, creates the service window, reads the manifest
  // base URL and tests for the settings file. Always true.
  bool Init(HWND uiWindow, InstallMode mode, const void* packageData, uint32_t packageSize);
  // Starts a manifest thread; its result arrives as WM_UI_MANIFEST_RESULT. Always true.
  bool RequestManifest();
  // Starts an install thread (engine/install_thread.h) on a copy of the module list;
  // its end arrives as WM_UI_INSTALL_FINISHED or as a failure. Always true.
  bool StartInstall();

  ModuleList GetModules() const;
  // An empty record when index is out of range.
  ModuleRecord GetModule(int index) const;
  // Ignored when index is out of range.
  void SetModuleSelected(int index, bool selected);
  // Bytes the selected modules need once unpacked.
  int64_t GetRequiredSpace() const;
  // Empty paths are ignored; one trailing backslash is removed. Every module is to be
  // extracted into the install folder.
  void SetInstallDir(const std::wstring& path);
  void SetResourceDir(const std::wstring& path);
  void SetAutoStart(bool on);
  // The minisign public key whose signatures every download must carry; empty checks
  // nothing. The build setting's key unless a test gives its own.
  void SetPublisherKey(const std::string& key) { publisherKey = key; }

  bool IsLegacyFound() const { return legacyFound; }
  bool IsPreviousFound() const { return previousFound; }
  std::vector<std::wstring> GetLegacyKillList() const { return legacyKillList; }
  std::vector<std::wstring> GetKillList() const { return killList; }
  LegacyInfo GetLegacyInfo() const;
  PreviousEntry GetPreviousEntry() const { return previousEntry; }
  // widgetver of the first "Main" module; empty when there is none.
  std::wstring GetMainVersion() const;
  // installDir\Portal.exe
  std::wstring GetLauncherPath() const;

  // Called by the HTTP download on the install thread: only posts the report to the
  // service window, so it never blocks the download.
  void OnDownloadProgress(int32_t percent, int64_t downloaded, int64_t total, int32_t tag,
                          const std::wstring& name) override;

  // Plain fields; who writes each is noted. Workers only read what was set before
  // they started, except rawManifest, which the manifest thread writes and only a
  // later install thread reads.
  HWND uiWindow = nullptr;     // receives WM_UI_*; Init
  std::wstring installDir;     // no trailing backslash; SetInstallDir
  std::wstring resourceDir;    // no trailing backslash; SetResourceDir
  Bytes rawManifest;           // bytes of the last manifest that parsed; manifest thread
  ModuleList modules;          // service window, SetModuleSelected, SetInstallDir
  HWND serviceWindow = nullptr;  // Init
  bool autoStart = true;         // SetAutoStart
  InstallMode mode = InstallMode::Online;  // Init
  std::vector<std::wstring> legacyKillList;    // DetectLegacyInstallation
  std::vector<std::wstring> legacyComponents;  // DetectLegacyInstallation
  bool legacyFound = false;
  std::wstring legacyProgramFolder;   // "UninstallString" before its last backslash
  std::wstring legacyResourceFolder;  // the user's "installBiZhiDir", trimmed
  std::wstring legacyVersion;         // "DisplayVersion"
  std::vector<std::wstring> killList;  // DetectInstallation, then the service window
  std::vector<std::wstring> previousComponents;  // component folders; DetectInstallation
  bool previousFound = false;
  PreviousEntry previousEntry;
  std::wstring manifestBaseUrl;      // devconfig.ini or the built-in default; Init
  bool settingsFilePresent = false;  // CheckSettingsFile
  const void* packageData = nullptr;  // the embedded package, not owned; Init
  uint32_t packageSize = 0;
  std::string publisherKey = BuiltInPublisherKey();  // SetPublisherKey

 private:
  bool DetectLegacyInstallation();
  bool DetectInstallation();
  void CheckSettingsFile();
  void CreateServiceWindow();

  static LRESULT CALLBACK ServiceWndProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam);
  void OnManifestDone(WPARAM succeeded, LPARAM list);
  void OnMigrationProgress(LPARAM record);
  void OnDownloadReport(WPARAM progressing, LPARAM record);
  void OnExtractProgress(WPARAM extractedOne, LPARAM record);
  void OnInstallDone();
};

}  // namespace nivora

#endif
