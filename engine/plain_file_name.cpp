#include "engine/plain_file_name.h"

#include <windows.h>

namespace nivora {
namespace {

// Also true for an empty name, where the search finds nothing either.
bool IsOnlyDotsAndBlanks(const std::wstring& name) {
  return name.find_first_not_of(L". ") == std::wstring::npos;
}

bool SameTextIgnoringCase(const std::wstring& a, const wchar_t* b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

// Windows opens these devices whatever folder or extension is put around them.
bool IsDeviceName(const std::wstring& name) {
  static const wchar_t* const kDevices[] = {
      L"CON",  L"PRN",  L"AUX",  L"NUL",  L"COM1", L"COM2", L"COM3", L"COM4", L"COM5", L"COM6",
      L"COM7", L"COM8", L"COM9", L"LPT1", L"LPT2", L"LPT3", L"LPT4", L"LPT5", L"LPT6", L"LPT7",
      L"LPT8", L"LPT9", L"CONIN$", L"CONOUT$"};
  // Only the part before the first dot decides, without its trailing blanks: "nul .tar.gz" gives
  // "nul" and is refused, while "console.7z" gives "console" and passes.
  std::wstring stem = name.substr(0, name.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (const wchar_t* device : kDevices) {
    if (SameTextIgnoringCase(stem, device)) return true;
  }
  return false;
}

}  // namespace

std::wstring PlainFileNameOf(const std::wstring& address) {
  const std::wstring path = address.substr(0, address.find_first_of(L"?#"));
  const size_t separator = path.find_last_of(L"/\\");
  std::wstring name = separator == std::wstring::npos ? path : path.substr(separator + 1);
  if (IsOnlyDotsAndBlanks(name) || name.find(L':') != std::wstring::npos || IsDeviceName(name)) {
    return std::wstring();
  }
  return name;
}

}  // namespace nivora
