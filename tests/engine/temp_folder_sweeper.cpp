/*
 * Lists the temporary folder on construction and again on destruction, and deletes the paths found
 * only the second time, so the object has to exist before the test leaves anything there.
 */
#include "temp_folder_sweeper.h"

#include <windows.h>

#include <algorithm>

#include "common/files.h"
#include "common/paths.h"

namespace nivora {
namespace {

std::vector<std::wstring> Entries(const std::wstring& folder) {
  std::vector<std::wstring> entries;
  // One vector takes both outputs, since folders and files are treated alike.
  ListFolder(folder, entries, entries);
  return entries;
}

}  // namespace

TempFolderSweeper::TempFolderSweeper() : before_(Entries(Folder())) {}

TempFolderSweeper::~TempFolderSweeper() {
  for (const std::wstring& entry : Entries(Folder())) {
    if (std::find(before_.begin(), before_.end(), entry) == before_.end()) DeletePath(entry);
  }
}

std::wstring TempFolderSweeper::Folder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  return length == 0 || length > MAX_PATH ? std::wstring() : TrimTrailingBackslash(buffer);
}

}  // namespace nivora
