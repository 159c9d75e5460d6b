#include "common/reparse_points.h"

#include <windows.h>

#include <vector>

#include "common/handles.h"
#include "common/paths.h"

namespace nivora {
namespace {

// Calls that report the length they need when the buffer is too small.
template <typename Call>
std::wstring GrowingBufferText(Call call) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::wstring();
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(length + 1);
  }
  return std::wstring();
}

std::wstring StripLongPathPrefix(const std::wstring& path) {
  static const std::wstring kUncPrefix = L"\\\\?\\UNC\\";
  static const std::wstring kPrefix = L"\\\\?\\";
  if (path.compare(0, kUncPrefix.size(), kUncPrefix) == 0) {
    return L"\\\\" + path.substr(kUncPrefix.size());
  }
  if (path.compare(0, kPrefix.size(), kPrefix) == 0) return path.substr(kPrefix.size());
  return path;
}

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// A redirection that carries no reparse attribute still shows in the final path: the
// entry does not end up where its parent's final path and its own name say.
bool LeadsElsewhere(const std::wstring& full) {
  const size_t cut = full.find_last_of(L"\\/");
  if (cut == std::wstring::npos || cut + 1 < PathRootLength(full)) return false;
  const std::wstring parent = full.substr(0, cut + 1 == PathRootLength(full) ? cut + 1 : cut);
  const std::wstring longPath = LongPathOf(full);
  const std::wstring finalPath = FinalPathOf(full);
  const std::wstring parentFinal = FinalPathOf(parent);
  if (longPath.empty() || finalPath.empty() || parentFinal.empty()) return false;
  const std::wstring name = longPath.substr(longPath.find_last_of(L"\\/") + 1);
  return !SameTextIgnoringCase(WithoutTrailingSeparators(finalPath),
                               WithoutTrailingSeparators(JoinPath(parentFinal, name)));
}

}  // namespace

bool IsReparsePoint(const std::wstring& path) {
  if (path.empty()) return false;
  const std::wstring full = WithoutTrailingSeparators(FullPathOf(path));
  if (full.empty()) return false;
  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  if (full.size() <= PathRootLength(full)) return false;  // a root has no parent to compare with
  return LeadsElsewhere(full);
}

bool HasReparsePointOnPath(const std::wstring& path) {
  if (path.empty()) return false;
  const std::wstring full = WithoutTrailingSeparators(FullPathOf(path));
  const size_t root = PathRootLength(full);
  if (full.empty() || root == 0) return false;
  // From the first folder below the root down to the path itself; a missing part ends
  // the walk, as nothing below it can exist.
  size_t end = root;
  while (end < full.size()) {
    size_t next = full.find_first_of(L"\\/", end);
    if (next == std::wstring::npos) next = full.size();
    const std::wstring part = full.substr(0, next);
    if (GetFileAttributesW(part.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    if (IsReparsePoint(part)) return true;
    end = next + 1;
  }
  return false;
}

std::wstring FinalPathOf(const std::wstring& path) {
  if (path.empty()) return std::wstring();
  UniqueHandle handle(CreateFileW(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return std::wstring();
  const std::wstring finalPath = GrowingBufferText([&](wchar_t* buffer, DWORD size) {
    return GetFinalPathNameByHandleW(handle.Get(), buffer, size,
                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
  return StripLongPathPrefix(finalPath);
}

std::wstring LongPathOf(const std::wstring& path) {
  if (path.empty()) return std::wstring();
  return GrowingBufferText([&](wchar_t* buffer, DWORD size) {
    return GetLongPathNameW(path.c_str(), buffer, size);
  });
}

std::wstring FullPathOf(const std::wstring& path) {
  return GrowingBufferText([&](wchar_t* buffer, DWORD size) {
    return GetFullPathNameW(path.c_str(), size, buffer, nullptr);
  });
}

}  // namespace nivora
