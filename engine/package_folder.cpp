#include "engine/package_folder.h"

#include <windows.h>

#include <map>
#include <utility>

#include "common/files.h"
#include "common/handles.h"
#include "common/text.h"
#include "system/folder_dacl.h"

namespace nivora {
namespace {

struct HeldFolder {
  std::wstring path;
  UniqueHandle handle;  // no delete sharing: the folder keeps its name while we run
};

HeldFolder MakeHeldFolder(const std::wstring& temp) {
  HeldFolder folder;
  const std::wstring guid = NewGuidText();
  if (guid.empty()) return folder;
  const std::wstring path = temp + L"Nivora" + guid;
  // A name that exists already is somebody else's folder.
  if (!CreateFolderWithDacl(path, FolderAccess::AdministratorsOnly)) return folder;
  folder.handle.Reset(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
  if (folder.handle) folder.path = path;
  return folder;
}

// Asked from the manifest thread and from the install thread.
SRWLOCK g_foldersLock = SRWLOCK_INIT;

}  // namespace

std::wstring PackageFolder() {
  // One per temporary folder: the user's does not change while the installer runs, a
  // test's may.
  static std::map<std::wstring, HeldFolder> folders;
  const std::wstring temp = MakeTempFolder(L"");
  AcquireSRWLockExclusive(&g_foldersLock);
  auto found = folders.find(temp);
  if (found == folders.end()) found = folders.emplace(temp, MakeHeldFolder(temp)).first;
  std::wstring path = found->second.path;
  ReleaseSRWLockExclusive(&g_foldersLock);
  return path;
}

std::wstring NewPackageFileName(const std::wstring& prefix) {
  return MakeTempFileNameIn(PackageFolder(), prefix);
}

}  // namespace nivora
