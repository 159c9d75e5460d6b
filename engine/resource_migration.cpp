#include "engine/resource_migration.h"

#include <memory>
#include <vector>

#include "common/files.h"
#include "common/paths.h"
#include "common/reparse_points.h"
#include "engine/install_service.h"
#include "engine/service_messages.h"
#include "system/program_folder_removal.h"

namespace nivora {
namespace {

bool SameFolder(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring EarlierResourceFolder(const InstallService& service) {
  if (service.IsLegacyFound()) return service.GetLegacyInfo().resourceFolder;
  if (service.IsPreviousFound()) return service.GetPreviousEntry()[kPreviousResourceFolder];
  return std::wstring();
}

std::wstring NameOf(const std::wstring& path) {
  const size_t separator = path.rfind(L'\\');
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// A link among the earlier resources (a junction to a system folder, say) is not
// followed: what it leads to is not the user's wallpaper, and moving or deleting it
// would act there. It stays where it is.
bool IsLinkSkipped(const std::wstring& entry) {
  if (!IsReparsePoint(entry)) return false;
  OutputDebugStringW((L"MigrateResourceFolder: link not followed: " + entry).c_str());
  return true;
}

// Copy first, delete after: a file whose copy failed is kept rather than lost.
void MoveFileByCopy(const std::wstring& file, const std::wstring& folder) {
  if (IsLinkSkipped(file)) return;
  const std::wstring target = EnsureTrailingBackslash(folder) + NameOf(file);
  if (CopyFileW(file.c_str(), target.c_str(), FALSE)) {
    DeleteFileW(file.c_str());
    return;
  }
  OutputDebugStringW((L"MigrateResourceFolder: copy failed, file kept: " + file).c_str());
}

// The subfolder becomes a child of target, merged with a child of the same name. The
// shell merges by itself on Windows; where it leaves the folder in place (Wine does,
// for an existing child, and still reports success), the entries go one by one the
// same way, so the resources still arrive.
void MoveFolderInto(const std::wstring& folder, const std::wstring& target) {
  if (IsLinkSkipped(folder)) return;
  MovePath(folder, target);
  if (!IsFolder(folder)) return;
  const std::wstring existing = EnsureTrailingBackslash(target) + NameOf(folder);
  std::vector<std::wstring> folders;
  std::vector<std::wstring> files;
  if (!IsFolder(existing) || !ListFolder(folder, folders, files)) return;
  for (const std::wstring& inner : folders) MoveFolderInto(inner, existing);
  for (const std::wstring& file : files) MoveFileByCopy(file, existing);
  RemoveDirectoryW(folder.c_str());  // succeeds only when nothing was left behind
}

void ReportItem(HWND window, int done, int total, const std::wstring& item,
                const std::wstring& resourceDir) {
  auto report = std::make_unique<MigrationProgress>();
  report->percent = MigrationPercent(done, total);
  report->done = done;
  report->total = total;
  report->source = item;
  report->destination = resourceDir;
  PostRecord(window, WM_SVC_MIGRATION_PROGRESS, 0, std::move(report));
}

}  // namespace

std::wstring MigrationSource(const InstallService& service) {
  const std::wstring source = EarlierResourceFolder(service);
  const std::wstring resourceDir = service.GetResourceDir();
  if (source.empty() || SameFolder(source, resourceDir)) return std::wstring();
  // The migration empties the folder as surely as the removal deletes one, so the same
  // folders are protected: a record pointing at a drive root, the Windows folder or the
  // user profile would otherwise move the whole of it into the resource folder.
  if (!IsRemovableProgramFolder(source, resourceDir)) {
    OutputDebugStringW((L"MigrateResourceFolder: not a resource folder, skipped: " + source).c_str());
    return std::wstring();
  }
  return source;
}

void MigrateResourceFolder(const std::wstring& source, const std::wstring& resourceDir,
                           HWND window) {
  std::vector<std::wstring> folders;
  std::vector<std::wstring> files;
  // A source or destination that is itself a link moves nothing.
  if (IsLinkSkipped(source) || IsLinkSkipped(resourceDir)) return;
  ListFolder(source, folders, files);
  const int total = static_cast<int>(folders.size() + files.size());
  int done = 0;
  for (const std::wstring& folder : folders) {
    MoveFolderInto(folder, resourceDir);
    ReportItem(window, ++done, total, folder, resourceDir);
  }
  for (const std::wstring& file : files) {
    MoveFileByCopy(file, resourceDir);
    ReportItem(window, ++done, total, file, resourceDir);
  }
}

int MigrationPercent(int done, int total) {
  if (total <= 0) return 0;
  // volatile: stores round to float even where the x87 unit keeps more precision.
  volatile float ratio = static_cast<float>(done) / static_cast<float>(total);
  volatile float percent = ratio * 100.0f;
  return static_cast<int>(percent);
}

}  // namespace nivora
