// Comparing folders by where they really are: full, long and final forms, so that 8.3
// names, "." and "..", slashes, letter case and junctions cannot make one folder look
// like another or hide it.
#ifndef NIVORA_COMMON_RESOLVED_PATHS_H
#define NIVORA_COMMON_RESOLVED_PATHS_H

#include <string>

namespace nivora {

// The path as it really is: made full (GetFullPathNameW), its deepest existing part
// expanded to long names (GetLongPathNameW) and then to its final path (junctions and
// symbolic links followed), the missing rest appended as written. No trailing backslash
// except on a root. Empty when the path cannot be made full.
std::wstring ResolvedPath(const std::wstring& path);

// True when inner is folder or lies below it, comparing the texts as they are (letter
// case ignored, whole path parts only). Both are expected to be resolved already.
bool IsSameOrInside(const std::wstring& inner, const std::wstring& folder);

// True for a root ("C:\", "\\server\share") and for a text without one ("C:", "x").
bool IsRootPath(const std::wstring& resolved);

}  // namespace nivora

#endif
