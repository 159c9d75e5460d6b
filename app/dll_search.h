// The elevated installer is typically started from a Downloads folder, where anyone
// can drop a DLL beside it: every DLL it loads after start-up comes from System32 (or,
// for a name its manifest redirects, from the side-by-side store) by its full path.
#ifndef NIVORA_APP_DLL_SEARCH_H
#define NIVORA_APP_DLL_SEARCH_H

#include <windows.h>

namespace nivora {

// Every later LoadLibrary by bare name searches System32 only. On a Windows 7 without
// its KB2533623 update, which lacks SetDefaultDllDirectories, the working folder at
// least leaves the search; the executable's folder stays in it there, which is why the
// delay-loaded DLLs never load by bare name (LoadSystemDll) and the system DLLs that
// others load by name later are loaded by full path here first.
void RestrictDllSearchToSystem32();

// Loads a system DLL by its full path: the side-by-side copy when the process's
// manifest redirects the name (comctl32 version 6), otherwise the one in System32. Its
// own imports are looked for in System32 (beside it where the search flags are missing),
// not beside the executable. Null when it cannot load.
HMODULE LoadSystemDll(const char* name);

}  // namespace nivora

#endif
