/*
 * Tests a chosen folder in three stages, from the text alone through the free space to a real
 * write, and stops at the first failure. The order matters: the later stages take the first
 * character as a drive letter and create folders on disk, so malformed text must be turned away
 * before them. PathErrorText then turns the resulting code into a message.
 */
#include "system/folder_checks.h"

#include <windows.h>

#include "common/files.h"
#include "common/handles.h"
#include "common/paths.h"
#include "common/text.h"
#include "system/disk_space.h"
#include "system/size_text.h"

namespace nivora {
namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

int CheckPathText(const std::wstring& path) {
  if (path.empty()) return kPathEmpty;
  if (path.size() == 1) return kPathInvalid;
  if (!IsAsciiLetter(path[0])) return kPathBadDriveLetter;
  if (path[1] != L':') return kPathInvalid;
  // The search starts at index 2 to pass over the drive's own colon; "C:\a:b" is refused for its
  // second one.
  if (path.find_first_of(L"/:\"?<>|*", 2) != std::wstring::npos) return kPathIllegalCharacter;
  return kPathOk;
}

// An unreadable free space (say, a drive that does not exist) is left to the write test.
bool LacksSpace(const std::wstring& path, int64_t requiredBytes) {
  // A requirement of 0 switches the space test off.
  if (requiredBytes == 0) return false;
  int64_t freeBytes = 0;
  int64_t totalBytes = 0;
  return GetDiskFreeBytes(path, freeBytes, totalBytes) && freeBytes < requiredBytes;
}

bool CanWriteIn(const std::wstring& folder) {
  // A fresh GUID as the name keeps the probe from overwriting a file of the user, since "wb"
  // empties an existing one.
  const std::wstring probe = EnsureTrailingBackslash(folder) + NewGuidText() + L".tmp";
  // The probe can only be opened in an existing folder. The result is not needed here: if creation
  // failed, opening the probe fails too.
  CreateFolderTree(folder);
  UniqueFile file(_wfopen(probe.c_str(), L"wb"));
  if (!file) return false;
  // Closed first, because Windows refuses to delete a file that the C runtime still holds open.
  file.Reset();
  DeleteFileW(probe.c_str());
  return true;
}

}  // namespace

int CheckInstallPath(const std::wstring& path, int64_t requiredBytes) {
  int code = CheckPathText(path);
  if (code != kPathOk) return code;
  if (LacksSpace(path, requiredBytes)) return kPathNoSpace;
  return CanWriteIn(path) ? kPathOk : kPathNotWritable;
}

std::wstring PathErrorText(int code, int64_t requiredBytes) {
  switch (code) {
    case kPathEmpty:
      return L"路径不能为空！";
    case kPathBadDriveLetter:
      return L"无效的磁盘符号！";
    case kPathInvalid:
      return L"无效的路径！";
    case kPathIllegalCharacter:
      return L"路径包含非法字符！";
    case kPathNoSpace:
      return L"空间不足，至少需要" + FormatSize(requiredBytes) + L"！";
    case kPathNotWritable:
      return L"所选路径没有写文件权限！";
    default:
      return std::wstring();
  }
}

}  // namespace nivora
