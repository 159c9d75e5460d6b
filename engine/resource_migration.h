// The move of an earlier installation's wallpaper resources into the resource folder
// chosen now.
#ifndef NIVORA_ENGINE_RESOURCE_MIGRATION_H
#define NIVORA_ENGINE_RESOURCE_MIGRATION_H

#include <windows.h>

#include <string>

namespace nivora {

class InstallService;

// The folder whose content moves into the service's resourceDir: the older
// generation's resource folder when one was found, else the current generation's.
// Empty when there is nothing to move: no earlier installation, the same folder as
// resourceDir (letter case ignored, as Windows does), or a folder that
// IsRemovableProgramFolder refuses: no absolute drive path (an empty or relative text
// would list the current drive's root or the working folder), a drive root, the Windows
// folder or a place in it, or a folder that is or holds the user profile, a Program
// Files folder, the data folder or resourceDir.
std::wstring MigrationSource(const InstallService& service);

// Moves every direct subfolder of source into resourceDir (merged with a subfolder of
// the same name) and copies every direct file there, replacing a file of the same
// name. A source file is deleted only when its copy succeeded; one that could not be
// copied stays in source, is not tried again, and is reported to the debugger output
// only. Every item, handled or not, posts one WM_SVC_MIGRATION_PROGRESS to window.
// Nothing of a subfolder that cannot be moved is lost either: what could not move
// stays where it was. Links are not followed: a source or resourceDir that is a reparse
// point moves nothing, and an entry that is one stays in source.
void MigrateResourceFolder(const std::wstring& source, const std::wstring& resourceDir,
                           HWND window);

// done ÷ total × 100 in single precision, truncated toward zero; 0 when total is 0.
int MigrationPercent(int done, int total);

}  // namespace nivora

#endif
