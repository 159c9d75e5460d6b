/*
 * Judges paths in two independent ways. IsContainedItemPath looks only at the text of an item
 * path, segment by segment, and never asks the system. IsBelowFolder lets Windows resolve both
 * paths and compares the results, so a relative path there depends on the current directory.
 */
#include "archive/item_path_guard.h"

#include <windows.h>

#include <cwctype>
#include <vector>

namespace SevenZip {
namespace intl {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Starts with one segment, so a path without separators yields itself; "a\b/" yields "a", "b" and
// an empty segment.
std::vector<std::wstring> SegmentsOf(const std::wstring& path) {
  std::vector<std::wstring> segments(1);
  for (wchar_t c : path) {
    if (IsSeparator(c)) {
      segments.emplace_back();
    } else {
      segments.back() += c;
    }
  }
  return segments;
}

// Windows drops trailing dots and blanks from a name, so "..", ". ." and "..." all
// become a step upwards or an empty name.
bool IsDotsOnly(const std::wstring& segment) {
  // Empty segments come from doubled or trailing separators and, like ".", do not move upwards.
  if (segment.empty() || segment == L".") return false;
  return segment.find_first_not_of(L". ") == std::wstring::npos;
}

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// "CON", "nul.txt", "COM1 " and the like open devices instead of files.
bool IsDeviceName(const std::wstring& segment) {
  // Only the part before the first dot counts: "nul.tar.gz" gives "NUL". Without a dot, the whole
  // segment is taken.
  std::wstring base = Upper(segment.substr(0, segment.find(L'.')));
  // "COM1 " becomes "COM1". When nothing but blanks is left, npos + 1 wraps to 0 and the whole
  // text is erased.
  base.erase(base.find_last_not_of(L' ') + 1);
  static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* device : kDevices) {
    if (base == device) return true;
  }
  bool numbered = base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0);
  return numbered && base[3] >= L'1' && base[3] <= L'9';
}

std::wstring FullPathOf(const std::wstring& path) {
  // Without a buffer the call returns the size including the terminator, while the second call
  // returns the length without it. A second result of at least the first therefore means that the
  // path did not fit.
  DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::wstring();
  std::wstring full(needed, L'\0');
  DWORD written = GetFullPathNameW(path.c_str(), needed, &full[0], nullptr);
  if (written == 0 || written >= needed) return std::wstring();
  full.resize(written);
  return full;
}

}  // namespace

bool IsContainedItemPath(const std::wstring& itemPath) {
  if (!itemPath.empty() && IsSeparator(itemPath[0])) return false;  // rooted, UNC or device
  if (itemPath.find(L':') != std::wstring::npos) return false;      // drive or stream
  for (const std::wstring& segment : SegmentsOf(itemPath)) {
    if (IsDotsOnly(segment) || IsDeviceName(segment)) return false;
  }
  return true;
}

bool IsBelowFolder(const std::wstring& folder, const std::wstring& target) {
  std::wstring fullFolder = FullPathOf(folder);
  std::wstring fullTarget = FullPathOf(target);
  if (fullFolder.empty()) return false;
  // The closing separator keeps "C:\out2\x" from passing as a path below "C:\out".
  if (!IsSeparator(fullFolder.back())) fullFolder += L'\\';
  // Refuses the folder itself and a target that could not be resolved (empty), and ensures that
  // the target has enough characters for the prefix comparison.
  if (fullTarget.size() <= fullFolder.size()) return false;
  return CompareStringOrdinal(fullTarget.c_str(), static_cast<int>(fullFolder.size()),
                              fullFolder.c_str(), static_cast<int>(fullFolder.size()),
                              TRUE) == CSTR_EQUAL;
}

}  // namespace intl
}  // namespace SevenZip
