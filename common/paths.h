// Small path and URL text operations shared by every layer.
#ifndef NIVORA_COMMON_PATHS_H
#define NIVORA_COMMON_PATHS_H

#include <string>

namespace nivora {

// Windows paths from system calls use buffers of this many characters
// (259 and the terminator); longer paths are refused where such a buffer is involved.
constexpr size_t kPathBufferChars = 260;

// Removes exactly one trailing backslash, if there is one.
std::wstring TrimTrailingBackslash(const std::wstring& path);
// Appends a backslash unless the text is empty or already ends with one.
std::wstring EnsureTrailingBackslash(const std::wstring& path);
// Turns every "/" into a backslash.
std::wstring SlashesToBackslashes(const std::wstring& path);
// The text after the last "/" (the whole text when there is none).
std::wstring FileNameOfUrl(const std::wstring& url);
// True for a full path with a drive letter ("X:\..." or "X:/..."); empty, drive-relative,
// root-relative, relative and UNC texts are not.
bool IsAbsoluteDrivePath(const std::wstring& path);
// True when the path fits a 260-character buffer with its terminator.
bool FitsPathBuffer(const std::wstring& path);

bool IsPathSeparator(wchar_t c);
// Length of the root part ("C:\", "\\server\share\"; a bare "\\server" is all root);
// 0 for a path without one.
size_t PathRootLength(const std::wstring& full);
// Drops trailing separators, never those of the root ("C:\" stays "C:\").
std::wstring WithoutTrailingSeparators(std::wstring path);
// folder + "\" + rest (no doubled separator); the folder alone when rest is empty.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& rest);

}  // namespace nivora

#endif
