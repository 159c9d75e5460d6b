// Places of the system that tests point records at, to show nothing happens to them.
#ifndef NIVORA_TESTS_SUPPORT_SYSTEM_FOLDERS_H
#define NIVORA_TESTS_SUPPORT_SYSTEM_FOLDERS_H

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace testenv {

// A shell folder by CSIDL (empty when the system has none).
inline std::wstring ShellFolder(int csidl) {
  wchar_t folder[MAX_PATH] = {};
  SHGetSpecialFolderPathW(nullptr, folder, csidl, FALSE);
  return folder;
}

inline std::wstring WindowsFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetWindowsDirectoryW(folder, MAX_PATH);
  return folder;
}

}  // namespace testenv

#endif
