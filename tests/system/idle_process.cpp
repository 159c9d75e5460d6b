// A process for the tests to find, stop and launch. Copied under the product's
// process names ("Portal.exe", ...) before it is started.
//   idle_process PARENT_PID   runs until that process ends (or it is terminated)
//   idle_process              writes its process id to "started.txt" beside itself,
//                             then idles for at most ten minutes
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

static std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path, length);
  return text.substr(0, text.find_last_of(L'\\'));
}

static void ReportStart() {
  const std::wstring marker = OwnFolder() + L"\\started.txt";
  const std::wstring partial = marker + L".part";
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char text[32] = {};
  int length = std::snprintf(text, sizeof text, "%lu", GetCurrentProcessId());
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
  // Renamed when complete, so a reader never sees half a number.
  MoveFileExW(partial.c_str(), marker.c_str(), MOVEFILE_REPLACE_EXISTING);
}

int main(int argc, char** argv) {
  if (argc > 1) {
    HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, std::strtoul(argv[1], nullptr, 10));
    if (!parent) return 2;
    WaitForSingleObject(parent, INFINITE);
    CloseHandle(parent);
    return 1;
  }
  ReportStart();
  Sleep(10 * 60 * 1000);
  return 1;
}
