// Removal of the earlier installation's program folder, once per process.
#ifndef NIVORA_SYSTEM_PROGRAM_FOLDER_REMOVAL_H
#define NIVORA_SYSTEM_PROGRAM_FOLDER_REMOVAL_H

#include <string>

#include "system/install_facts.h"

namespace nivora {

// The legacy program folder when legacyFound, else the previous program folder when
// previousFound; each at most once per process (a retry does not delete again).
// A folder that IsRemovableProgramFolder refuses is left alone.
void RemovePreviousProgramFolder(const InstallFacts& facts);

// True for a full path with a drive letter ("X:\..."); empty, drive-relative,
// root-relative, relative and UNC texts are not. Used to skip folders that would act
// on the current drive or working folder.
bool IsAbsoluteDrivePath(const std::wstring& path);

// True when the folder may be deleted as a program folder: an absolute drive path that
// is not a drive root, does not lie in the Windows folder, and neither is nor contains
// the Windows folder, a Program Files folder, the user profile (or one of its known
// folders), the data folder or the resource folder.
bool IsRemovableProgramFolder(const std::wstring& folder, const std::wstring& resourceDir);

// Clears the one-shot flags (tests only: the product never resets them).
void ResetProgramFolderRemovalForTesting();

}  // namespace nivora

#endif
