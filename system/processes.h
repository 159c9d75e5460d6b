// Running processes of the product, found and stopped by image file name
// (the file name only, compared exactly and case-sensitively).
#ifndef NIVORA_SYSTEM_PROCESSES_H
#define NIVORA_SYSTEM_PROCESSES_H

#include <string>
#include <vector>

namespace nivora {

// True when a running process (the installer's own included) has one of the names;
// false for an empty list or when the process list cannot be taken.
bool IsAnyProcessRunning(const std::vector<std::wstring>& names);

// Terminates (exit code 0, without waiting) every process other than the installer's
// own whose image name is one of the names. False only when the process list cannot
// be taken.
bool KillProcess(const std::vector<std::wstring>& names);

}  // namespace nivora

#endif
