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
  // Removes one backslash at most, so "C:\" becomes "C:".
  if (!path.empty() && path.back() == L'\\') return path.substr(0, path.size() - 1);
  return path;
}

std::wstring EnsureTrailingBackslash(const std::wstring& path) {
  // An empty path stays empty, as a lone backslash would name a root folder.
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

// Strictly less, leaving room for the ending NUL.
bool FitsPathBuffer(const std::wstring& path) { return path.size() < kPathBufferChars; }

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

size_t PathRootLength(const std::wstring& full) {
  if (full.size() >= 3 && full[1] == L':' && IsPathSeparator(full[2])) return 3;
  if (full.size() >= 2 && IsPathSeparator(full[0]) && IsPathSeparator(full[1])) {
    const size_t server = full.find_first_of(L"\\/", 2);
    if (server == std::wstring::npos) return full.size();
    const size_t share = full.find_first_of(L"\\/", server + 1);
    return share == std::wstring::npos ? full.size() : share + 1;
  }
  return 0;
}

std::wstring WithoutTrailingSeparators(std::wstring path) {
  const size_t root = PathRootLength(path);
  while (path.size() > root && path.size() > 1 && IsPathSeparator(path.back())) path.pop_back();
  return path;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& rest) {
  if (rest.empty()) return folder;
  if (!folder.empty() && IsPathSeparator(folder.back())) return folder + rest;
  return folder + L"\\" + rest;
}

}  // namespace nivora
