// Running processes of the product. A process counts as the product's when its image
// file name is a listed name (the file name only, compared exactly and case-sensitively),
// its image lies in one of the product's folders (subfolders included) and it runs in
// the installer's session: the manifest can list any name, and a name alone would match
// the system's or another user's processes.
#ifndef NIVORA_SYSTEM_PROCESSES_H
#define NIVORA_SYSTEM_PROCESSES_H

#include <windows.h>

#include <string>
#include <vector>

namespace nivora {

// The full image path of a process; empty when it cannot be queried (another user's
// process, a protected one, one that has ended).
std::wstring ProcessImagePath(DWORD processId);
// True when the process runs in the installer's own session.
bool IsInOwnSession(DWORD processId);
// The ids of the running processes with that image file name, letter case ignored.
std::vector<DWORD> ProcessIdsNamed(const std::wstring& imageName);

// True when a process of the product (the installer's own included) runs; false for an
// empty list or when the process list cannot be taken. Empty or relative folders are
// ignored.
bool IsAnyProcessRunning(const std::vector<std::wstring>& names,
                         const std::vector<std::wstring>& folders);

// Terminates (exit code 0, without waiting) every process of the product other than the
// installer's own. False only when the process list cannot be taken.
bool KillProcess(const std::vector<std::wstring>& names, const std::vector<std::wstring>& folders);

}  // namespace nivora

#endif
