// Checking a folder chosen in the wizard, and the message for each outcome.
#ifndef NIVORA_SYSTEM_FOLDER_CHECKS_H
#define NIVORA_SYSTEM_FOLDER_CHECKS_H

#include <cstdint>
#include <string>

namespace nivora {

enum PathCheckCode : int {
  kPathOk = 0,
  kPathEmpty = 1,
  kPathBadDriveLetter = 2,
  kPathInvalid = 3,
  kPathIllegalCharacter = 4,
  kPathNoSpace = 5,
  kPathNotWritable = 6,
};

// The first failing test, 0..6. Creates the folder (with its parents) as a side effect
// of the write test, whatever the result.
int CheckInstallPath(const std::wstring& path, int64_t requiredBytes);

// The user-facing message of a code; empty for 0 and unknown codes.
std::wstring PathErrorText(int code, int64_t requiredBytes);

}  // namespace nivora

#endif
