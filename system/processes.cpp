#include "system/processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include "common/handles.h"
#include "common/paths.h"
#include "system/program_folder_removal.h"

namespace nivora {
namespace {

bool IsOneOf(const wchar_t* imageName, const std::vector<std::wstring>& names) {
  for (const std::wstring& name : names) {
    if (name == imageName) return true;  // exact: letter case counts
  }
  return false;
}

// The long form of a path (8.3 names expanded); the path itself when it cannot be had.
std::wstring LongPath(const std::wstring& path) {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = GetLongPathNameW(path.c_str(), buffer, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : path;
}

// Each usable folder in long form with one trailing backslash, so that "D:\Nivora" does
// not take in "D:\Nivora2". A drive root is no product folder: it holds everything.
std::vector<std::wstring> FolderPrefixes(const std::vector<std::wstring>& folders) {
  std::vector<std::wstring> prefixes;
  for (const std::wstring& folder : folders) {
    if (!IsAbsoluteDrivePath(folder) || TrimTrailingBackslash(folder).size() <= 2) continue;
    prefixes.push_back(EnsureTrailingBackslash(LongPath(TrimTrailingBackslash(folder))));
  }
  return prefixes;
}

bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() > prefix.size() &&
         CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

bool InOneOfTheFolders(DWORD processId, const std::vector<std::wstring>& prefixes) {
  const std::wstring image = ProcessImagePath(processId);
  if (image.empty()) return false;
  const std::wstring longImage = LongPath(image);
  for (const std::wstring& prefix : prefixes) {
    if (StartsWithIgnoringCase(longImage, prefix)) return true;
  }
  return false;
}

bool IsProductProcess(const PROCESSENTRY32W& entry, const std::vector<std::wstring>& names,
                      const std::vector<std::wstring>& prefixes) {
  return IsOneOf(entry.szExeFile, names) && IsInOwnSession(entry.th32ProcessID) &&
         InOneOfTheFolders(entry.th32ProcessID, prefixes);
}

// Calls visit(entry) for each running process until it returns false. False when the
// process list cannot be taken or its first entry cannot be read.
template <typename Visit>
bool ForEachProcess(Visit visit) {
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  if (!Process32FirstW(snapshot.Get(), &entry)) return false;
  do {
    if (!visit(entry)) break;
  } while (Process32NextW(snapshot.Get(), &entry));
  return true;
}

void Terminate(DWORD processId) {
  UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, processId));
  if (!process) {
    OutputDebugStringW(L"KillProcess获取进程句柄失败！");
    return;
  }
  TerminateProcess(process.Get(), 0);
}

}  // namespace

std::wstring ProcessImagePath(DWORD processId) {
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return std::wstring();
  wchar_t path[MAX_PATH] = {};
  DWORD length = MAX_PATH;
  if (!QueryFullProcessImageNameW(process.Get(), 0, path, &length)) return std::wstring();
  return std::wstring(path, length);
}

bool IsInOwnSession(DWORD processId) {
  DWORD own = 0;
  DWORD theirs = 0;
  return ProcessIdToSessionId(GetCurrentProcessId(), &own) &&
         ProcessIdToSessionId(processId, &theirs) && own == theirs;
}

std::vector<DWORD> ProcessIdsNamed(const std::wstring& imageName) {
  std::vector<DWORD> ids;
  ForEachProcess([&](const PROCESSENTRY32W& entry) {
    if (lstrcmpiW(entry.szExeFile, imageName.c_str()) == 0) ids.push_back(entry.th32ProcessID);
    return true;
  });
  return ids;
}

bool IsAnyProcessRunning(const std::vector<std::wstring>& names,
                         const std::vector<std::wstring>& folders) {
  if (names.empty()) return false;
  const std::vector<std::wstring> prefixes = FolderPrefixes(folders);
  bool found = false;
  ForEachProcess([&](const PROCESSENTRY32W& entry) {
    found = IsProductProcess(entry, names, prefixes);
    return !found;
  });
  return found;
}

bool KillProcess(const std::vector<std::wstring>& names, const std::vector<std::wstring>& folders) {
  const DWORD self = GetCurrentProcessId();
  const std::vector<std::wstring> prefixes = FolderPrefixes(folders);
  return ForEachProcess([&](const PROCESSENTRY32W& entry) {
    if (entry.th32ProcessID != self && IsProductProcess(entry, names, prefixes)) {
      Terminate(entry.th32ProcessID);
    }
    return true;
  });
}

}  // namespace nivora
