#include "common/text.h"

#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <cstdio>

namespace nivora {

std::vector<std::wstring> SplitText(const std::wstring& text, const std::wstring& separator) {
  std::vector<std::wstring> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  // With "a,,b," the separators at 1, 2 and 4 yield "a", "" and "b"; start is then 5, the text's
  // length, so no empty last piece is added.
  size_t start = 0;
  for (size_t found; (found = text.find(separator, start)) != std::wstring::npos;
       start = found + separator.size()) {
    pieces.push_back(text.substr(start, found - start));
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

int MajorVersion(const std::wstring& version) {
  // Without a dot, find gives npos and substr keeps the whole text, so "10.2" and "10" both give
  // 10.
  return _wtoi(version.substr(0, version.find(L'.')).c_str());
}

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  // The explicit length leaves the terminator out of size, so the string gets exactly the
  // converted bytes.
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], size,
                      nullptr, nullptr);
  return result.substr(0, result.find('\0'));
}

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring result(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], size);
  return result.substr(0, result.find(L'\0'));
}

std::wstring NewGuidText() {
  GUID guid;
  if (FAILED(CoCreateGuid(&guid))) return std::wstring();
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}",
           static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
           guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
           guid.Data4[7]);
  return Utf8ToWide(buffer);
}

}  // namespace nivora
