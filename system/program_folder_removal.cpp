/*
 * Deletes an earlier installation's folder, but only after testing the recorded path, which may
 * point anywhere. RemovePreviousProgramFolder picks the candidate and sets its one-shot flag, then
 * IsRemovableProgramFolder compares it with the guarded folders, and DeletePath runs last. The
 * comparisons work on text, so both sides first go through FullFolderPath, and the deletion uses
 * that same full form.
 */
#include "system/program_folder_removal.h"

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <vector>

#include "common/data_folder.h"
#include "common/files.h"

namespace nivora {
namespace {

// One-shot flags: a retried installation never deletes a program folder twice.
std::atomic<bool> legacyFolderRemoved{false};
std::atomic<bool> previousFolderRemoved{false};

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The full form of an absolute path without trailing backslashes (a drive root keeps
// its one); empty when it cannot be formed.
std::wstring FullFolderPath(const std::wstring& path) {
  // With no buffer the call returns the size including the terminator; the second call returns the
  // length without it, hence the ">=" test below. "C:\App\" needs 8, then yields 7, and trimming
  // leaves "C:\App".
  DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::wstring();
  std::vector<wchar_t> buffer(needed + 1);
  DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(),
                                  nullptr);
  if (length == 0 || length >= buffer.size()) return std::wstring();
  std::wstring full(buffer.data(), length);
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return full;
}

// Compares the first count characters of a with all of b, by ordinal rules that do not depend on
// the user's locale. The count must not exceed the length of a.
bool SameTextIgnoringCase(const std::wstring& a, size_t count, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(count), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// True when inner is folder itself or lies somewhere below it.
bool IsSameOrInside(const std::wstring& inner, const std::wstring& folder) {
  // Keeps the prefix comparison from reading past the end of inner.
  if (inner.size() < folder.size()) return false;
  if (!SameTextIgnoringCase(inner, folder.size(), folder)) return false;
  // A shared beginning is not enough: "C:\Apps2" starts with "C:\Apps" but is not inside it, while
  // "C:\Apps\x" is, thanks to the backslash at that position.
  return inner.size() == folder.size() || inner[folder.size()] == L'\\';
}

std::wstring ShellFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) return std::wstring();
  return buffer;
}

std::wstring WindowsFolder() {
  wchar_t buffer[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(buffer, length);
}

// Folders whose loss would harm the system or the user's data, wherever the
// recorded program folder happens to point.
std::vector<std::wstring> ProtectedFolders(const std::wstring& resourceDir) {
  // A folder that cannot be determined appears as an empty text, which IsRemovableProgramFolder
  // skips.
  std::vector<std::wstring> folders = {WindowsFolder(), GetDataFolder(), resourceDir};
  for (int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON,
                    CSIDL_PROGRAM_FILES_COMMONX86, CSIDL_PROFILE, CSIDL_PERSONAL,
                    CSIDL_DESKTOPDIRECTORY, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA,
                    CSIDL_COMMON_APPDATA}) {
    folders.push_back(ShellFolder(csidl));
  }
  return folders;
}

void RemoveProgramFolder(const std::wstring& folder, const std::wstring& resourceDir) {
  if (!IsRemovableProgramFolder(folder, resourceDir)) {
    OutputDebugStringW(L"RemovePreviousProgramFolder: folder kept, it is not a program folder");
    return;
  }
  DeletePath(FullFolderPath(folder));
}

}  // namespace

bool IsAbsoluteDrivePath(const std::wstring& path) {
  return path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == L':' &&
         (path[2] == L'\\' || path[2] == L'/');
}

bool IsRemovableProgramFolder(const std::wstring& folder, const std::wstring& resourceDir) {
  // Must precede FullFolderPath, which would complete a relative text with the current drive or
  // folder and so make it look absolute.
  if (!IsAbsoluteDrivePath(folder)) return false;
  const std::wstring full = FullFolderPath(folder);
  if (full.size() <= 3) return false;  // a drive root, or nothing usable
  const std::wstring windows = FullFolderPath(WindowsFolder());
  // For the Windows folder both directions count: this line refuses what lies inside it, the loop
  // refuses what contains it.
  if (!windows.empty() && IsSameOrInside(full, windows)) return false;
  for (const std::wstring& guarded : ProtectedFolders(resourceDir)) {
    if (guarded.empty() || !IsAbsoluteDrivePath(guarded)) continue;
    // Here the guarded folder is the inner one. With resources in "D:\Nivora\Res", the candidate
    // "D:\Nivora" is refused, while "C:\Program Files\Nivora" passes because it only lies below a
    // guarded folder.
    if (IsSameOrInside(FullFolderPath(guarded), full)) return false;
  }
  return true;
}

void RemovePreviousProgramFolder(const InstallFacts& facts) {
  // exchange sets the flag and returns its old value in one step, so two simultaneous calls cannot
  // both pass. The flag is set before the folder is tested, so a refused folder is not tried again
  // either.
  if (facts.legacyFound && !legacyFolderRemoved.exchange(true)) {
    RemoveProgramFolder(facts.legacyProgramFolder, facts.resourceDir);
  } else if (facts.previousFound && !previousFolderRemoved.exchange(true)) {
    RemoveProgramFolder(facts.previousProgramFolder, facts.resourceDir);
  }
}

void ResetProgramFolderRemovalForTesting() {
  legacyFolderRemoved = false;
  previousFolderRemoved = false;
}

}  // namespace nivora
