#include "engine/package_folder.h"

#include <windows.h>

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

HeldFolder MakeHeldFolder() {
  HeldFolder folder;
  const std::wstring guid = NewGuidText();
  if (guid.empty()) return folder;
  const std::wstring path = MakeTempFolder(L"") + L"Nivora" + guid;
  // A name that exists already is somebody else's folder.
  if (!CreateFolderWithDacl(path, FolderAccess::AdministratorsOnly)) return folder;
  folder.handle.Reset(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
  if (folder.handle) folder.path = path;
  return folder;
}

}  // namespace

const std::wstring& PackageFolder() {
  static const HeldFolder folder = MakeHeldFolder();
  return folder.path;
}

std::wstring NewPackageFileName(const std::wstring& prefix) {
  return MakeTempFileNameIn(PackageFolder(), prefix);
}

}  // namespace nivora
