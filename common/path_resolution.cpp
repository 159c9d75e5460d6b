#include "common/path_resolution.h"

#include <windows.h>

#include <vector>

#include "common/reparse_points.h"

namespace nivora {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Length of "C:\" or "\\server\share\"; 0 for anything else.
size_t RootLength(const std::wstring& full) {
  if (full.size() >= 3 && full[1] == L':' && IsSeparator(full[2])) return 3;
  if (full.size() >= 2 && IsSeparator(full[0]) && IsSeparator(full[1])) {
    const size_t server = full.find_first_of(L"\\/", 2);
    if (server == std::wstring::npos) return full.size();
    const size_t share = full.find_first_of(L"\\/", server + 1);
    return share == std::wstring::npos ? full.size() : share + 1;
  }
  return 0;
}

std::wstring WithoutTrailingSeparators(std::wstring path) {
  const size_t root = RootLength(path);
  while (path.size() > root && path.size() > 1 && IsSeparator(path.back())) path.pop_back();
  return path;
}

std::wstring FullPath(const std::wstring& path) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return std::wstring();
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(length + 1);
  }
  return std::wstring();
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring Joined(const std::wstring& folder, const std::wstring& rest) {
  if (rest.empty()) return folder;
  if (!folder.empty() && IsSeparator(folder.back())) return folder + rest;
  return folder + L"\\" + rest;
}

}  // namespace

std::wstring ResolvedPath(const std::wstring& path) {
  if (path.empty()) return std::wstring();
  std::wstring existing = WithoutTrailingSeparators(FullPath(path));
  if (existing.empty()) return std::wstring();
  std::wstring rest;
  const size_t root = RootLength(existing);
  while (existing.size() > root && !Exists(existing)) {
    const size_t cut = existing.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut + 1 < root) break;
    rest = Joined(existing.substr(cut + 1), rest);
    existing = WithoutTrailingSeparators(existing.substr(0, cut + 1));
  }
  if (Exists(existing)) {
    const std::wstring longPath = LongPathOf(existing);
    const std::wstring finalPath = FinalPathOf(longPath.empty() ? existing : longPath);
    if (!finalPath.empty()) {
      existing = finalPath;
    } else if (!longPath.empty()) {
      existing = longPath;
    }
  }
  return WithoutTrailingSeparators(Joined(existing, rest));
}

bool IsSameOrInside(const std::wstring& inner, const std::wstring& folder) {
  if (folder.empty() || inner.size() < folder.size()) return false;
  if (CompareStringOrdinal(inner.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                           static_cast<int>(folder.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  return inner.size() == folder.size() || IsSeparator(folder.back()) ||
         IsSeparator(inner[folder.size()]);
}

bool IsRootPath(const std::wstring& resolved) {
  const std::wstring trimmed = WithoutTrailingSeparators(resolved);
  const size_t root = RootLength(trimmed);
  return root == 0 || trimmed.size() <= root;
}

}  // namespace nivora
