// The product's data folder (settings, devconfig.ini, the component configuration
// file and its "Data" subfolder).
#ifndef NIVORA_COMMON_DATA_FOLDER_H
#define NIVORA_COMMON_DATA_FOLDER_H

#include <string>

namespace nivora {

// HKCU\SOFTWARE\nivora "NivoraAppData" (unchanged) when it is a full path below the
// user's profile or one of the user's own folders (Documents, AppData, local AppData;
// compared by where they really are) and not a reparse point itself; otherwise
// Documents\Nivora, created, when it then exists as a folder; otherwise
// %APPDATA%\NivoraAppData, created. Cached for the process once non-empty.
std::wstring GetDataFolder();

// Forgets the cached value (tests only: the product computes it once).
void ResetDataFolderCacheForTesting();

}  // namespace nivora

#endif
