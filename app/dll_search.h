// The elevated installer is typically started from a Downloads folder, where anyone
// can drop a DLL beside it: its later DLL loads look in System32 only.
#ifndef NIVORA_APP_DLL_SEARCH_H
#define NIVORA_APP_DLL_SEARCH_H

namespace nivora {

// Every later LoadLibrary, delay-loaded import included, searches System32 only. On a
// Windows 7 without its KB2533623 update, which lacks SetDefaultDllDirectories, the
// working folder at least leaves the search.
void RestrictDllSearchToSystem32();

}  // namespace nivora

#endif
