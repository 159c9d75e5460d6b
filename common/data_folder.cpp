/*
 * Tries the registry value, then Documents, then the application data folder, and keeps the first
 * answer for later calls. The cached text is shared by all threads under one mutex, and an empty
 * answer leaves the cache empty, so the next call searches again.
 */
#include "common/data_folder.h"

#include <windows.h>
#include <shlobj.h>

#include <mutex>

#include "common/files.h"
#include "common/handles.h"
#include "common/registry_text.h"

namespace nivora {
namespace {

std::mutex cacheMutex;
std::wstring cachedFolder;

std::wstring FolderFromProductKey() {
  UniqueRegKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\nivora", 0, KEY_READ, key.Receive()) !=
      ERROR_SUCCESS) {
    return std::wstring();
  }
  return ReadRegistryText(key.Get(), L"NivoraAppData");
}

std::wstring SpecialFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) return std::wstring();
  return buffer;
}

std::wstring ComputeDataFolder() {
  std::wstring folder = FolderFromProductKey();
  // An empty value names no folder: used as it is, every data file would land in the
  // working folder. It falls back like a missing value.
  if (!folder.empty()) return folder;
  std::wstring documents = SpecialFolder(CSIDL_PERSONAL);
  if (!documents.empty()) {
    folder = documents + L"\\Nivora";
    // A Documents folder in which the subfolder cannot be made is passed over for the application
    // data.
    if (CreateFolderTree(folder)) return folder;
  }
  std::wstring appData = SpecialFolder(CSIDL_APPDATA);
  if (appData.empty()) return std::wstring();
  folder = appData + L"\\NivoraAppData";
  // Last candidate: its path is returned whether or not the folder could be created.
  CreateFolderTree(folder);
  return folder;
}

}  // namespace

std::wstring GetDataFolder() {
  // Held during the computation too, so a second caller waits instead of repeating the folder
  // work.
  std::lock_guard<std::mutex> lock(cacheMutex);
  if (cachedFolder.empty()) cachedFolder = ComputeDataFolder();
  return cachedFolder;
}

void ResetDataFolderCacheForTesting() {
  std::lock_guard<std::mutex> lock(cacheMutex);
  cachedFolder.clear();
}

}  // namespace nivora
