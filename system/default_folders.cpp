/*
 * Chooses a default folder from the free space on the fixed drives and looks up the roaming
 * application-data folder for its callers. The roomiest drive gets the folder at its root, unless
 * Windows is on that drive too, in which case the folder goes under the application-data path.
 * That path is kept in a cache which threads share under one mutex.
 */
#include "system/default_folders.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <mutex>

#include "system/disk_space.h"

namespace nivora {
namespace {

std::mutex appDataMutex;
std::wstring appDataCache;

// The fixed drive with the most free bytes (the earlier letter on a tie); 0 when none
// has any free space that can be read.
wchar_t RoomiestFixedDrive() {
  const DWORD drives = GetLogicalDrives();
  wchar_t chosen = 0;
  int64_t mostFree = 0;
  for (int index = 0; index < 26; ++index) {
    if (!(drives & (1u << index))) continue;
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + index), L':', L'\0'};
    if (GetDriveTypeW(root) != DRIVE_FIXED) continue;
    int64_t freeBytes = 0;
    int64_t totalBytes = 0;
    // Strictly greater, so a full drive is not chosen over the starting 0 and a tie keeps the
    // earlier letter: C: 50 GB, D: 80 GB, E: 80 GB gives D.
    if (GetDiskFreeBytes(root, freeBytes, totalBytes) && freeBytes > mostFree) {
      mostFree = freeBytes;
      chosen = root[0];
    }
  }
  return chosen;
}

wchar_t SystemDriveLetter() {
  wchar_t folder[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? 0 : folder[0];
}

}  // namespace

std::wstring GetAppDataPath() {
  std::lock_guard<std::mutex> lock(appDataMutex);
  // A failed lookup leaves the cache empty, so the next call asks the shell again.
  if (appDataCache.empty()) {
    wchar_t folder[MAX_PATH] = {};
    if (SHGetSpecialFolderPathW(nullptr, folder, CSIDL_APPDATA, FALSE)) appDataCache = folder;
  }
  return appDataCache;
}

std::wstring DefaultResourceFolder() {
  const wchar_t drive = RoomiestFixedDrive();
  const wchar_t systemDrive = SystemDriveLetter();
  if (drive == 0 || systemDrive == 0) return std::wstring();
  if (drive == systemDrive) return GetAppDataPath() + L"\\NivoraResource";
  return std::wstring{drive, L':', L'\\'} + L"NivoraResource";
}

}  // namespace nivora
