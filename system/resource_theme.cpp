/*
 * Looks one level down only: the first direct subfolder holding theme.nivo ends the search, and
 * that file is merely tested for existence, not opened.
 */
#include "system/resource_theme.h"

#include <windows.h>

#include <vector>

#include "common/files.h"

namespace nivora {

bool ResourceFolderLacksTheme(const std::wstring& folder) {
  std::vector<std::wstring> folders;
  std::vector<std::wstring> files;
  ListFolder(folder, folders, files);
  for (const std::wstring& subfolder : folders) {
    const std::wstring theme = subfolder + L"\\theme.nivo";
    if (GetFileAttributesW(theme.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  }
  return true;
}

}  // namespace nivora
