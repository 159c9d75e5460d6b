// The install thread: one installation attempt, from the data folder to the product's
// registration, reported step by step to the service window.
#ifndef NIVORA_ENGINE_INSTALL_THREAD_H
#define NIVORA_ENGINE_INSTALL_THREAD_H

#include <string>

#include "engine/module_record.h"

namespace nivora {

class InstallService;

// What one attempt works on: the service whose fields it reads and to whose window it
// reports, the attempt's own copy of the module list and the publisher key its
// downloads must be signed with.
struct InstallAttempt {
  InstallService* service = nullptr;
  ModuleList modules;
  std::string publisherKey;
};

// Thread procedure started by StartInstall with a heap InstallAttempt, which it takes
// over and deletes whichever way it ends. In order: the data folder (once per
// process), the resource folder, the resource migration (once per process), the
// download phase, the removal of the earlier program folder, the extraction phase, the
// registration and WM_SVC_INSTALL_DONE. A failure ends it with one message. Returns 0.
unsigned __stdcall InstallThread(void* attempt);

// Clears the once-per-process flags "data folder prepared" and "resources migrated"
// (tests only: the product never resets them, so a retry skips those steps).
void ResetInstallOnceStepsForTesting();

}  // namespace nivora

#endif
