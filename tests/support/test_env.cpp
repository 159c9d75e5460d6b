/*
 * Reads the harness's settings from environment variables and turns the Unix paths among them into
 * Windows form; an unset variable stays an empty string throughout.
 */
#include "support/test_env.h"

#include <windows.h>

#include <vector>

namespace testenv {

std::wstring Var(const wchar_t* name) {
  DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) return L"";
  std::vector<wchar_t> buffer(needed);
  // The first call counted the terminator, this one does not: "abc" gives 4, then 3.
  DWORD got = GetEnvironmentVariableW(name, buffer.data(), needed);
  return std::wstring(buffer.data(), got);
}

std::wstring UnixToWindowsPath(const std::wstring& unixPath) {
  if (unixPath.empty()) return L"";
  std::wstring path = L"Z:" + unixPath;
  // "/a/" ends as "Z:\a", while "/" stays "Z:\" because trimming stops at three characters.
  for (auto& c : path) {
    if (c == L'/') c = L'\\';
  }
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

std::wstring ScratchFolder() { return UnixToWindowsPath(Var(L"NIVORA_TEST_SCRATCH")); }
std::wstring SourceFolder() { return UnixToWindowsPath(Var(L"NIVORA_SOURCE_DIR")); }
std::wstring ServerUrl() { return Var(L"NIVORA_TEST_SERVER"); }
std::wstring ServerRoot() { return UnixToWindowsPath(Var(L"NIVORA_TEST_SERVER_ROOT")); }

}  // namespace testenv
