/*
 * Turns the cluster counts of a drive into bytes, asking at the drive's root so that the path
 * itself need not exist yet.
 */
#include "system/disk_space.h"

#include <windows.h>

namespace nivora {

bool GetDiskFreeBytes(const std::wstring& path, int64_t& freeBytes, int64_t& totalBytes) {
  if (path.empty()) return false;
  const wchar_t root[] = {path[0], L':', L'\\', L'\0'};
  DWORD sectorsPerCluster = 0;
  DWORD bytesPerSector = 0;
  DWORD freeClusters = 0;
  DWORD totalClusters = 0;
  if (!GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector, &freeClusters,
                         &totalClusters)) {
    return false;
  }
  // Widened to 64 bits before multiplying: 8 sectors of 512 bytes make 4096, and 2,000,000 such
  // clusters make 8,192,000,000 bytes, too many for 32 bits.
  const int64_t clusterBytes = static_cast<int64_t>(sectorsPerCluster) * bytesPerSector;
  freeBytes = static_cast<int64_t>(freeClusters) * clusterBytes;
  totalBytes = static_cast<int64_t>(totalClusters) * clusterBytes;
  return true;
}

}  // namespace nivora
