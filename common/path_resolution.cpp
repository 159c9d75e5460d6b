#include "common/path_resolution.h"

#include <windows.h>


#include "common/paths.h"
#include "common/reparse_points.h"

namespace nivora {
namespace {

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::wstring ResolvedPath(const std::wstring& path) {
  if (path.empty()) return std::wstring();
  std::wstring existing = WithoutTrailingSeparators(FullPathOf(path));
  if (existing.empty()) return std::wstring();
  std::wstring rest;
  const size_t root = PathRootLength(existing);
  while (existing.size() > root && !Exists(existing)) {
    const size_t cut = existing.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut + 1 < root) break;
    rest = JoinPath(existing.substr(cut + 1), rest);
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
  return WithoutTrailingSeparators(JoinPath(existing, rest));
}

bool IsSameOrInside(const std::wstring& inner, const std::wstring& folder) {
  if (folder.empty() || inner.size() < folder.size()) return false;
  if (CompareStringOrdinal(inner.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                           static_cast<int>(folder.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  return inner.size() == folder.size() || IsPathSeparator(folder.back()) ||
         IsPathSeparator(inner[folder.size()]);
}

bool IsRootPath(const std::wstring& resolved) {
  const std::wstring trimmed = WithoutTrailingSeparators(resolved);
  const size_t root = PathRootLength(trimmed);
  return root == 0 || trimmed.size() <= root;
}

}  // namespace nivora
