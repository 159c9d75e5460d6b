/*
 * Combines the command line with three environment variables into a RunOptions. The switch and the
 * variable can each turn staying on, and neither cancels the other.
 */
#include "samples/programs/run_options.h"

#include <shellapi.h>

#include <cwchar>
#include <vector>

namespace nivora {
namespace {

std::wstring EnvironmentText(const wchar_t* name) {
  DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  // An unset variable and one set to nothing both come out as empty text, so callers cannot tell
  // them apart.
  if (needed == 0) return std::wstring();
  std::vector<wchar_t> buffer(needed);
  DWORD length = GetEnvironmentVariableW(name, buffer.data(), needed);
  return length < needed ? std::wstring(buffer.data(), length) : std::wstring();
}

bool IsStaySwitch(const wchar_t* argument) {
  while (*argument == L'/' || *argument == L'-') ++argument;
  return _wcsicmp(argument, L"stay") == 0;
}

// The first argument is the program itself and is skipped.
bool HasStaySwitch(const std::wstring& commandLine) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(commandLine.c_str(), &count);
  if (!arguments) return false;
  bool found = false;
  for (int i = 1; i < count && !found; ++i) found = IsStaySwitch(arguments[i]);
  // The array and its strings are one block, freed only after the last comparison.
  LocalFree(arguments);
  return found;
}

bool ReadMilliseconds(const std::wstring& text, DWORD& value) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  unsigned long parsed = std::wcstoul(text.c_str(), &end, 10);
  // The whole text must be a number: "250" is taken, "250ms" is refused and value stays untouched.
  if (end == text.c_str() || *end != L'\0') return false;
  value = static_cast<DWORD>(parsed);
  return true;
}

}  // namespace

RunOptions ReadRunOptions(const std::wstring& commandLine) {
  RunOptions options;
  std::wstring stay = EnvironmentText(L"NIVORA_SAMPLE_STAY");
  options.stay = HasStaySwitch(commandLine) || (!stay.empty() && stay != L"0");
  // The result can be ignored because a refused text leaves the default in place.
  ReadMilliseconds(EnvironmentText(L"NIVORA_SAMPLE_SHOW_MS"), options.showMilliseconds);
  options.logFolder = EnvironmentText(L"NIVORA_SAMPLE_LOG_DIR");
  return options;
}

}  // namespace nivora
