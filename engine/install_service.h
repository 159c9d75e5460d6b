// The process-wide install engine: the user's choices, what it detected about an
// earlier installation, the module list from the manifest and the hidden service
// window through which the worker threads report.
//
// Every operation runs on the user-interface thread. The install thread works on its
// own copy of what it needs, taken when it starts, and reports by posting WM_SVC_*
// messages to the service window, whose procedure (also on the UI thread) updates the
// list and posts one WM_UI_* message to the main window. The manifest thread works
// the same way: no worker reads the service, so quitting at any moment is safe.
#ifndef NIVORA_ENGINE_INSTALL_SERVICE_H
#define NIVORA_ENGINE_INSTALL_SERVICE_H

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/handles.h"
#include "engine/install_mode.h"
#include "engine/module_record.h"
#include "engine/publisher_check.h"

namespace nivora {

struct InstallAttempt;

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

class InstallService {
 public:
  // The product's one instance, constructed on first use.
  static InstallService& Instance();

  // The product goes through Instance(); tests build their own instances to run the
  // detection again on registry records they prepared.
  InstallService() = default;
  ~InstallService() = default;
  InstallService(const InstallService&) = delete;
  InstallService& operator=(const InstallService&) = delete;

  // Detects an earlier installation, creates the service window, reads the manifest
  // base URL and tests for the settings file. Always true.
  bool Init(HWND uiWindow, InstallMode mode, const void* packageData, uint32_t packageSize);
  // Starts a manifest thread; its result arrives as WM_UI_MANIFEST_RESULT. False when
  // the thread could not be created: then no result comes.
  bool RequestManifest();
  // Starts an install thread (engine/install_thread.h) on its own copy of what it
  // reads; its end arrives as WM_UI_INSTALL_FINISHED or as a failure. False when the
  // thread could not be created: then nothing is reported.
  bool StartInstall();

  // Creates a worker thread running procedure(argument); null when it cannot.
  using ThreadStarter = HANDLE (*)(unsigned(__stdcall* procedure)(void*), void* argument);
  // Tests stand in for a system that refuses new threads.
  void SetThreadStarterForTesting(ThreadStarter starter) { threadStarter = starter; }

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
  // The folders whose processes the stop loop may end: the recorded program folder of
  // the earlier installation and the chosen install folder.
  std::vector<std::wstring> GetProductFolders(const std::wstring& chosenInstallDir) const;
  LegacyInfo GetLegacyInfo() const;
  PreviousEntry GetPreviousEntry() const { return previousEntry; }
  // widgetver of the first "Main" module; empty when there is none.
  std::wstring GetMainVersion() const;
  // installDir\Portal.exe
  std::wstring GetLauncherPath() const;

  HWND GetServiceWindow() const { return serviceWindow.Get(); }
  HWND GetUiWindow() const { return uiWindow; }
  InstallMode GetMode() const { return mode; }
  const void* GetPackageData() const { return packageData; }
  uint32_t GetPackageSize() const { return packageSize; }
  std::wstring GetManifestBaseUrl() const { return manifestBaseUrl; }
  bool IsSettingsFilePresent() const { return settingsFilePresent; }
  std::wstring GetInstallDir() const { return installDir; }
  std::wstring GetResourceDir() const { return resourceDir; }
  bool IsAutoStart() const { return autoStart; }
  Bytes GetRawManifest() const { return rawManifest; }
  std::vector<std::wstring> GetLegacyComponents() const { return legacyComponents; }
  std::vector<std::wstring> GetPreviousComponents() const { return previousComponents; }

 private:
  friend class InstallServiceTestAccess;  // tests set up lists the detection would find

  bool DetectLegacyInstallation();
  bool DetectInstallation();
  void CheckSettingsFile();
  void CreateServiceWindow();
  HANDLE StartThread(unsigned(__stdcall* procedure)(void*), void* argument);
  // Everything the install thread reads, copied now.
  std::unique_ptr<InstallAttempt> MakeInstallAttempt() const;

  static LRESULT CALLBACK ServiceWndProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam);
  void OnManifestText(LPARAM manifest);
  void OnManifestDone(WPARAM succeeded, LPARAM list);
  void OnMigrationProgress(LPARAM record);
  void OnDownloadReport(WPARAM progressing, LPARAM record);
  void OnExtractProgress(WPARAM extractedOne, LPARAM record);
  void OnInstallDone();

  // Who writes each field is noted.
  HWND uiWindow = nullptr;     // receives WM_UI_*; Init
  std::wstring installDir;     // no trailing backslash; SetInstallDir
  std::wstring resourceDir;    // no trailing backslash; SetResourceDir
  Bytes rawManifest;           // bytes of the last manifest that parsed; service window
  int64_t manifestSignedAt = 0;  // its signature's time (0: not checked); service window
  ModuleList modules;          // service window, SetModuleSelected, SetInstallDir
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
  ThreadStarter threadStarter = nullptr;  // null: _beginthreadex
  std::string publisherKey = BuiltInPublisherKey();  // SetPublisherKey
  // Init. Declared last so that it goes first: the holder detaches this service and
  // destroys the window before any field a late report would touch.
  UniqueWindow serviceWindow;
};

}  // namespace nivora

#endif
