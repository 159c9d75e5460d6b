#include "common/data_folder.h"

#include <windows.h>
#include <shlobj.h>

#include <mutex>

#include "common/files.h"
#include "common/handles.h"
#include "common/path_resolution.h"
#include "common/paths.h"
#include "common/registry_text.h"
#include "common/reparse_points.h"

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

// The user's own folders, wherever Windows keeps them (Documents may be redirected).
const int kUserFolders[] = {CSIDL_PROFILE, CSIDL_PERSONAL, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA};

// Any process of the user can write the value, and the elevated installer unpacks into
// the folder it names: it must be a full path that really lies below one of the user's
// own folders (followed through junctions) and is not itself a reparse point. An empty
// or relative value would land in the working folder, a system path would be written
// to with the administrator's rights.
bool IsUsersOwnFolder(const std::wstring& folder) {
  if (!IsAbsoluteDrivePath(folder) || IsReparsePoint(folder)) return false;
  const std::wstring resolved = ResolvedPath(folder);
  for (int csidl : kUserFolders) {
    const std::wstring own = ResolvedPath(SpecialFolder(csidl));
    if (!IsRootPath(own) && resolved.size() > own.size() && IsSameOrInside(resolved, own)) {
      return true;
    }
  }
  return false;
}

std::wstring ComputeDataFolder() {
  std::wstring folder = FolderFromProductKey();
  if (IsUsersOwnFolder(folder)) return folder;
  std::wstring documents = SpecialFolder(CSIDL_PERSONAL);
  if (!documents.empty()) {
    folder = documents + L"\\Nivora";
    if (CreateFolderTree(folder)) return folder;
  }
  std::wstring appData = SpecialFolder(CSIDL_APPDATA);
  if (appData.empty()) return std::wstring();
  folder = appData + L"\\NivoraAppData";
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
