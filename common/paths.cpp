#include "common/paths.h"

namespace nivora {
namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

bool IsAbsoluteDrivePath(const std::wstring& path) {
  return path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == L':' &&
         (path[2] == L'\\' || path[2] == L'/');
}

std::wstring TrimTrailingBackslash(const std::wstring& path) {
  if (!path.empty() && path.back() == L'\\') return path.substr(0, path.size() - 1);
  return path;
}

std::wstring EnsureTrailingBackslash(const std::wstring& path) {
  if (path.empty() || path.back() == L'\\') return path;
  return path + L'\\';
}

std::wstring SlashesToBackslashes(const std::wstring& path) {
  std::wstring result = path;
  for (auto& c : result) {
    if (c == L'/') c = L'\\';
  }
  return result;
}

std::wstring FileNameOfUrl(const std::wstring& url) {
  size_t slash = url.rfind(L'/');
  return slash == std::wstring::npos ? url : url.substr(slash + 1);
}

bool FitsPathBuffer(const std::wstring& path) { return path.size() < kPathBufferChars; }

}  // namespace nivora
