// Removal of the earlier installation's program folder, once per process.
#ifndef NIVORA_SYSTEM_PROGRAM_FOLDER_REMOVAL_H
#define NIVORA_SYSTEM_PROGRAM_FOLDER_REMOVAL_H

#include <string>

#include "common/paths.h"
#include "system/folder_guard.h"
#include "system/install_facts.h"

namespace nivora {

// The legacy program folder when legacyFound, else the previous program folder when
// previousFound; each at most once per process (a retry does not delete again).
// A folder that IsRemovableProgramFolder refuses is left alone.
void RemovePreviousProgramFolder(const InstallFacts& facts);

// True when the folder may be deleted, emptied or taken as the product's own folder: it
// passes the folder guard with the system's places (GatherGuardedPlaces of the process's
// view), and neither is nor holds the data folder or resourceDir. The removal, the
// migration and the wizard's folder proposal all ask this.
bool IsRemovableProgramFolder(const std::wstring& folder, const std::wstring& resourceDir);
// The same with the system's places given (tests hand in another folder view).
bool IsRemovableProgramFolder(const std::wstring& folder, const std::wstring& resourceDir,
                              GuardedPlaces places);

// Clears the one-shot flags (tests only: the product never resets them).
void ResetProgramFolderRemovalForTesting();

}  // namespace nivora

#endif
