#include "system/program_folder_removal.h"

#include <windows.h>

#include <atomic>
#include <vector>

#include "common/data_folder.h"
#include "common/files.h"
#include "common/path_resolution.h"

namespace nivora {
namespace {

// One-shot flags: a retried installation never deletes a program folder twice.
std::atomic<bool> legacyFolderRemoved{false};
std::atomic<bool> previousFolderRemoved{false};

// The full form of an absolute path without trailing backslashes (a drive root keeps
// its one); empty when it cannot be formed.
std::wstring FullFolderPath(const std::wstring& path) {
  DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::wstring();
  std::vector<wchar_t> buffer(needed + 1);
  DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(),
                                  nullptr);
  if (length == 0 || length >= buffer.size()) return std::wstring();
  std::wstring full(buffer.data(), length);
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return full;
}

void RemoveProgramFolder(const std::wstring& folder, const std::wstring& resourceDir) {
  if (!IsRemovableProgramFolder(folder, resourceDir)) {
    OutputDebugStringW(L"RemovePreviousProgramFolder: folder kept, it is not a program folder");
    return;
  }
  DeletePath(FullFolderPath(folder));
}

}  // namespace

bool IsRemovableProgramFolder(const std::wstring& folder, const std::wstring& resourceDir) {
  return IsRemovableProgramFolder(folder, resourceDir, GatherGuardedPlaces(ProcessFolderSource()));
}

bool IsRemovableProgramFolder(const std::wstring& folder, const std::wstring& resourceDir,
                              GuardedPlaces places) {
  // The user's own data goes with neither a removal nor a migration.
  for (const std::wstring& own : {GetDataFolder(), resourceDir}) {
    if (IsAbsoluteDrivePath(own)) places.kept.push_back(ResolvedPath(own));
  }
  return PassesFolderGuard(folder, places);
}

void RemovePreviousProgramFolder(const InstallFacts& facts) {
  if (facts.legacyFound && !legacyFolderRemoved.exchange(true)) {
    RemoveProgramFolder(facts.legacyProgramFolder, facts.resourceDir);
  } else if (facts.previousFound && !previousFolderRemoved.exchange(true)) {
    RemoveProgramFolder(facts.previousProgramFolder, facts.resourceDir);
  }
}

void ResetProgramFolderRemovalForTesting() {
  legacyFolderRemoved = false;
  previousFolderRemoved = false;
}

}  // namespace nivora
