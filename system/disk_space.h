// Free and total bytes of a drive.
#ifndef NIVORA_SYSTEM_DISK_SPACE_H
#define NIVORA_SYSTEM_DISK_SPACE_H

#include <cstdint>
#include <string>

namespace nivora {

// Figures of the volume whose root is the path's first character + ":\".
// False (outputs untouched) when they cannot be read.
bool GetDiskFreeBytes(const std::wstring& path, int64_t& freeBytes, int64_t& totalBytes);

}  // namespace nivora

#endif
