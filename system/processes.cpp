#include "system/processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include "common/handles.h"

namespace nivora {
namespace {

bool IsOneOf(const wchar_t* imageName, const std::vector<std::wstring>& names) {
  for (const std::wstring& name : names) {
    if (name == imageName) return true;  // exact: letter case counts
  }
  return false;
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

bool IsAnyProcessRunning(const std::vector<std::wstring>& names) {
  if (names.empty()) return false;
  bool found = false;
  ForEachProcess([&](const PROCESSENTRY32W& entry) {
    found = IsOneOf(entry.szExeFile, names);
    return !found;
  });
  return found;
}

bool KillProcess(const std::vector<std::wstring>& names) {
  const DWORD self = GetCurrentProcessId();
  return ForEachProcess([&](const PROCESSENTRY32W& entry) {
    if (entry.th32ProcessID != self && IsOneOf(entry.szExeFile, names)) {
      Terminate(entry.th32ProcessID);
    }
    return true;
  });
}

}  // namespace nivora
