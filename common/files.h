// File and folder helpers. None throws; failure is false, 0, the empty text or an
// empty list. Paths that do not fit a 260-character buffer are refused by the
// helpers that hand them to such a buffer (MovePath, DeletePath, ListFolder).
#ifndef NIVORA_COMMON_FILES_H
#define NIVORA_COMMON_FILES_H

#include <cstdint>
#include <string>
#include <vector>

namespace nivora {

using Bytes = std::vector<char>;

// Size by _wstat64; 0 when the call fails.
int64_t FileSizeOf(const std::wstring& path);
// Files of this size or more are refused by ReadFileBytes: 4 GiB.
constexpr int64_t kReadFileBytesLimit = int64_t{1} << 32;
// The whole file in one read; nothing when its size is 0, kReadFileBytesLimit or more,
// beyond the memory free, or it cannot be opened.
Bytes ReadFileBytes(const std::wstring& path);
// Creates the folder part with missing parents, replaces the file, writes all bytes;
// false when the file cannot be opened or not every byte reached it (a full drive).
bool WriteFileBytes(const std::wstring& path, const Bytes& bytes);
// A new empty file in the user's temporary folder named from the first three prefix
// characters (GetTempFileNameW; characters no file name may hold, such as path
// separators, become "_"); empty on failure.
std::wstring MakeTempFileName(const std::wstring& prefix);
// As MakeTempFileName, in the given folder instead of the user's temporary folder.
std::wstring MakeTempFileNameIn(const std::wstring& folder, const std::wstring& prefix);
// The user's temporary folder + name, created with missing parents (result ignored).
std::wstring MakeTempFolder(const std::wstring& name);
// Appends the full path of every entry of folder (except "." and "..") to folders or
// files, in the system's order; false when the listing cannot start.
bool ListFolder(const std::wstring& folder, std::vector<std::wstring>& folders,
                std::vector<std::wstring>& files);
// Shell move / delete without any UI or recycle bin; a folder moved onto an existing
// folder becomes its child. True when the shell operation returned 0.
bool MovePath(const std::wstring& from, const std::wstring& to);
bool DeletePath(const std::wstring& path);
// Creates a folder with its missing parents; true when it exists as a folder afterwards.
bool CreateFolderTree(const std::wstring& folder);
// True when the path names an existing folder.
bool IsFolder(const std::wstring& path);
// True when the open handle (of CreateFileW) is a plain file with a single name: no
// folder, no reparse point (opened as itself) and no hard link, through which another
// name would lead to the same bytes.
bool IsPlainSingleFile(void* file);

}  // namespace nivora

#endif
