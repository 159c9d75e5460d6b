// The install thread: one installation attempt, from the data folder to the product's
// registration, reported step by step to the service window.
#ifndef NIVORA_ENGINE_INSTALL_THREAD_H
#define NIVORA_ENGINE_INSTALL_THREAD_H

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "common/files.h"
#include "engine/install_mode.h"
#include "engine/module_record.h"
#include "net/http_download_callback.h"
#include "system/install_facts.h"

namespace nivora {

// Everything one attempt reads, copied on the user-interface thread when it starts.
// The thread never reads the service, so the process may end at any moment of an
// attempt: what the thread still holds is its own. Its reports go to the service
// window by message; once that window is gone they are dropped.
struct InstallAttempt final : IHttpDownloadToFileCalback {
  HWND serviceWindow = nullptr;
  InstallMode mode = InstallMode::Online;
  ModuleList modules;
  Bytes rawManifest;             // written to the data folder once per process
  std::wstring migrationSource;  // empty when there is nothing to migrate
  bool settingsFilePresent = false;
  InstallFacts facts;            // install and resource folder, earlier installation
  std::string publisherKey;      // empty: downloads are not checked
  int64_t manifestSignedAt = 0;  // no file signed before the manifest is accepted

  // Posts the report to the service window, so it never blocks the download.
  void OnDownloadProgress(int32_t percent, int64_t downloaded, int64_t total, int32_t tag,
                          const std::wstring& name) override;
};

// Thread procedure started by StartInstall with a heap InstallAttempt, which it takes
// over and deletes whichever way it ends. In order: the data folder (once per
// process), the resource folder, the resource migration (once per process), the
// download phase, the removal of the earlier program folder, the extraction phase, the
// registration and WM_SVC_INSTALL_DONE. A failure ends it with one message. Returns 0.
unsigned __stdcall InstallThread(void* attempt);

// Called on the install thread with a module's name and package just before the
// package is sealed and checked again for its unpacking, after the download phase
// checked it (tests only: the hook does to the file what another process could).
using UnpackHook = std::function<void(const std::wstring& appPath, const std::wstring& package)>;
void SetUnpackHookForTesting(UnpackHook hook);

// Clears the once-per-process flags "data folder prepared" and "resources migrated"
// (tests only: the product never resets them, so a retry skips those steps).
void ResetInstallOnceStepsForTesting();

}  // namespace nivora

#endif
