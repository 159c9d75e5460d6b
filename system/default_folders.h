// Folders the wizard proposes.
#ifndef NIVORA_SYSTEM_DEFAULT_FOLDERS_H
#define NIVORA_SYSTEM_DEFAULT_FOLDERS_H

#include <string>

namespace nivora {

// The roaming application-data folder, without a trailing backslash; cached.
std::wstring GetAppDataPath();

// "X:\NivoraResource" on the fixed drive with the most free space, or
// GetAppDataPath() + "\NivoraResource" when that is the system drive; empty when no
// drive qualifies.
std::wstring DefaultResourceFolder();

}  // namespace nivora

#endif
