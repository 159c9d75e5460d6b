#include "system/program_folder_removal.h"

#include <windows.h>

#include <atomic>

#include "common/data_folder.h"
#include "common/files.h"
#include "common/path_resolution.h"
#include "common/paths.h"
#include "common/reparse_points.h"

namespace nivora {
namespace {

// One-shot flags: a retried installation never deletes a program folder twice.
std::atomic<bool> legacyFolderRemoved{false};
std::atomic<bool> previousFolderRemoved{false};

void RemoveProgramFolder(const std::wstring& folder, const std::wstring& resourceDir) {
  if (!IsRemovableProgramFolder(folder, resourceDir)) {
    OutputDebugStringW(L"RemovePreviousProgramFolder: folder kept, it is not a program folder");
    return;
  }
  DeletePath(WithoutTrailingSeparators(FullPathOf(folder)));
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
  // exchange sets the flag and returns its old value in one step, so two simultaneous calls cannot
  // both pass. The flag is set before the folder is tested, so a refused folder is not tried again
  // either.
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
