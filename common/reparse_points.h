// Where a path really leads: reparse points (junctions, symbolic links, mount points)
// and the final path of an existing file or folder. A folder that another user or a
// normal process can turn into a junction must not steer what an elevated process
// writes or deletes; these helpers let callers see through such redirections.
#ifndef NIVORA_COMMON_REPARSE_POINTS_H
#define NIVORA_COMMON_REPARSE_POINTS_H

#include <string>

namespace nivora {

// True when the entry named by the path is itself a reparse point (the link, not what it
// leads to). False for a path that does not exist. Wine reports a Unix symbolic link
// inside a drive with FILE_ATTRIBUTE_REPARSE_POINT; an entry whose final path is not its
// parent's final path plus its own name counts as one too, for file systems that
// redirect without the attribute.
bool IsReparsePoint(const std::wstring& path);

// True when the path or any of its existing parents is a reparse point. The path is made
// full first (GetFullPathNameW), so "." and ".." cannot hide a parent.
bool HasReparsePointOnPath(const std::wstring& path);

// The final path of an existing file or folder (a handle opened with
// FILE_FLAG_BACKUP_SEMANTICS, GetFinalPathNameByHandleW), without the "\\?\" prefix
// ("\\?\UNC\server\share" becomes "\\server\share"); empty on failure.
std::wstring FinalPathOf(const std::wstring& path);

// The long form of an existing path (8.3 names such as C:\PROGRA~1 expanded,
// GetLongPathNameW); empty on failure.
std::wstring LongPathOf(const std::wstring& path);

// The full form of a path of any length (GetFullPathNameW); empty when it cannot be formed.
std::wstring FullPathOf(const std::wstring& path);

}  // namespace nivora

#endif
