/*
 * Puts copies of an idle program on disk under chosen names, starts them and follows them until
 * they end. A test passes the path from CopyIdleProgram to IdleProcess, whose one process handle
 * then serves the waits, the running check and the termination. When other code launches the copy,
 * WaitForLaunchedProcess learns the id from a marker file in the copy's folder instead.
 */
#include "idle_processes.h"

#include <cstdlib>
#include <string>

#include "common/files.h"

namespace testprocs {
namespace {

constexpr DWORD kPatienceMs = 60 * 1000;

std::wstring OwnPath() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, length);
}

// Built beside the test programs by the same CMake folder.
std::wstring IdleProgramPath() {
  std::wstring own = OwnPath();
  return own.substr(0, own.find_last_of(L'\\') + 1) + L"nivora_test_idle_process.exe";
}

}  // namespace

std::wstring CopyIdleProgram(const std::wstring& folder, const std::wstring& name) {
  if (!nivora::CreateFolderTree(folder)) return std::wstring();
  const std::wstring copy = folder + L"\\" + name;
  if (!CopyFileW(IdleProgramPath().c_str(), copy.c_str(), FALSE)) return std::wstring();
  return copy;
}

IdleProcess::IdleProcess(const std::wstring& program) {
  // The quotes keep a path with spaces in one piece. The id of this test program becomes argv[1],
  // which makes the child wait for this process instead of writing started.txt.
  std::wstring commandLine =
      L"\"" + program + L"\" " + std::to_wstring(GetCurrentProcessId());
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    // The handle stays empty and id_ stays 0, so started() reports the failure.
    return;
  }
  CloseHandle(info.hThread);
  process_.Reset(info.hProcess);
  id_ = info.dwProcessId;
}

IdleProcess::~IdleProcess() {
  if (IsRunning()) Terminate(99);
}

bool IdleProcess::WaitForExit(DWORD& exitCode) {
  if (!process_ || WaitForSingleObject(process_.Get(), kPatienceMs) != WAIT_OBJECT_0) return false;
  return GetExitCodeProcess(process_.Get(), &exitCode) != 0;
}

bool IdleProcess::IsRunning() const {
  return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

void IdleProcess::Terminate(UINT exitCode) {
  if (!process_) return;
  TerminateProcess(process_.Get(), exitCode);
  WaitForSingleObject(process_.Get(), kPatienceMs);
}

DWORD WaitForLaunchedProcess(const std::wstring& folder) {
  const std::wstring marker = folder + L"\\started.txt";
  for (DWORD waited = 0; waited < kPatienceMs; waited += 100) {
    nivora::Bytes text = nivora::ReadFileBytes(marker);
    // The marker gets its name only once it is complete, so any content is the whole number.
    if (!text.empty()) return std::strtoul(std::string(text.begin(), text.end()).c_str(), nullptr, 10);
    Sleep(100);
  }
  return 0;
}

std::wstring OwnImageName() {
  std::wstring own = OwnPath();
  return own.substr(own.find_last_of(L'\\') + 1);
}

}  // namespace testprocs
