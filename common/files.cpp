#include "common/files.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <sys/stat.h>

#include <cstdio>
#include <new>
#include <cwchar>

#include "common/handles.h"
#include "common/paths.h"

namespace nivora {
namespace {

// FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI: no UI, no recycle bin.
constexpr FILEOP_FLAGS kQuietFileOperation = 0x614;

// The shell takes lists of paths ended by an extra NUL.
std::wstring DoubleNulList(const std::wstring& path) { return path + L'\0'; }

bool RunShellFileOperation(UINT operation, const std::wstring& from, const std::wstring& to) {
  if (from.empty() || !FitsPathBuffer(from) || !FitsPathBuffer(to)) return false;
  std::wstring fromList = DoubleNulList(from);
  std::wstring toList = DoubleNulList(to);
  SHFILEOPSTRUCTW op = {};
  op.hwnd = nullptr;
  op.wFunc = operation;
  op.pFrom = fromList.c_str();
  op.pTo = operation == FO_MOVE ? toList.c_str() : nullptr;
  op.fFlags = kQuietFileOperation;
  return SHFileOperationW(&op) == 0;
}

std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return std::wstring();
  return std::wstring(buffer, length);
}

// GetTempFileNameW pastes the prefix into the path as it is: "..\" would put the file
// beside the temporary folder, "a/b" into a folder of it. The prefix comes from manifest
// texts, so characters that no file name may hold become "_".
std::wstring FileNamePrefix(const std::wstring& prefix) {
  std::wstring name = prefix.substr(0, 3);
  for (wchar_t& c : name) {
    if (c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c) != nullptr) c = L'_';
  }
  return name;
}

std::wstring FolderPart(const std::wstring& path) {
  size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

}  // namespace

int64_t FileSizeOf(const std::wstring& path) {
  struct _stat64 info;
  if (_wstat64(path.c_str(), &info) != 0) return 0;
  return info.st_size;
}

Bytes ReadFileBytes(const std::wstring& path) {
  int64_t size = FileSizeOf(path);
  // The 32-bit build's size_t would cut the size short, and no file we read whole is
  // anywhere near this large.
  if (size <= 0 || size >= kReadFileBytesLimit) return Bytes();
  UniqueFile file(_wfopen(path.c_str(), L"rb"));
  if (!file) return Bytes();
  Bytes bytes;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return Bytes();
  }
  size_t got = std::fread(bytes.data(), 1, bytes.size(), file.Get());
  bytes.resize(got);
  return bytes;
}

bool WriteFileBytes(const std::wstring& path, const Bytes& bytes) {
  std::wstring folder = FolderPart(path);
  if (!folder.empty()) CreateFolderTree(folder);
  UniqueFile file(_wfopen(path.c_str(), L"wb"));
  if (!file) return false;
  // A full drive cuts the file short: the caller must learn that its bytes are not there.
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file.Get()) == bytes.size();
  const bool closed = std::fclose(file.Release()) == 0;  // the last buffered bytes go out here
  return written && closed;
}

std::wstring MakeTempFileName(const std::wstring& prefix) {
  return MakeTempFileNameIn(TempFolder(), prefix);
}

std::wstring MakeTempFileNameIn(const std::wstring& folder, const std::wstring& prefix) {
  if (folder.empty()) return std::wstring();
  wchar_t name[MAX_PATH] = {};
  if (GetTempFileNameW(folder.c_str(), FileNamePrefix(prefix).c_str(), 0, name) == 0) {
    return std::wstring();
  }
  return name;
}

std::wstring MakeTempFolder(const std::wstring& name) {
  std::wstring folder = EnsureTrailingBackslash(TempFolder()) + name;
  CreateFolderTree(folder);
  return folder;
}

bool ListFolder(const std::wstring& folder, std::vector<std::wstring>& folders,
                std::vector<std::wstring>& files) {
  std::wstring pattern = folder + L"\\*";
  if (!FitsPathBuffer(pattern)) return false;
  WIN32_FIND_DATAW entry;
  UniqueFindHandle find(FindFirstFileW(pattern.c_str(), &entry));
  if (!find) return false;
  do {
    std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring full = folder + L'\\' + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      folders.push_back(full);
    } else {
      files.push_back(full);
    }
  } while (FindNextFileW(find.Get(), &entry));
  return true;
}

bool MovePath(const std::wstring& from, const std::wstring& to) {
  return RunShellFileOperation(FO_MOVE, from, to);
}

bool DeletePath(const std::wstring& path) { return RunShellFileOperation(FO_DELETE, path, L""); }

bool CreateFolderTree(const std::wstring& folder) {
  if (folder.empty()) return false;
  if (!IsFolder(folder)) SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  return IsFolder(folder);
}

bool IsPlainSingleFile(void* file) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(static_cast<HANDLE>(file), &info)) return false;
  const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  return (info.dwFileAttributes & notPlain) == 0 && info.nNumberOfLinks == 1;
}

bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace nivora
