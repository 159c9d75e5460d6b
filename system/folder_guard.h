// The places of the system and of other users that the installer never deletes, empties
// or takes as its own folder, however a record or a setting names them. Folders are
// compared by where they really are (8.3 names expanded, junctions followed), and a
// folder reached through a reparse point is refused outright: the elevated installer must
// not be steered by a link that a normal process or another user could have made.
#ifndef NIVORA_SYSTEM_FOLDER_GUARD_H
#define NIVORA_SYSTEM_FOLDER_GUARD_H

#include <functional>
#include <string>
#include <vector>

namespace nivora {

struct GuardedPlaces {
  // A folder may neither be one of these nor lie inside one: the Windows folder, other
  // users' profiles, the Public and Default profiles, ProgramData's own folders.
  std::vector<std::wstring> sealed;
  // A folder may lie inside one of these but neither be one nor hold one: the Program
  // Files folders of both views, the profiles folder, the user's profile and known
  // folders, ProgramData.
  std::vector<std::wstring> kept;
};

// Where the system's folders are learnt. A 32-bit process on 64-bit Windows sees only the
// "(x86)" Program Files folders through CSIDL; the 64-bit ones come from the environment
// ("ProgramW6432", "CommonProgramW6432"). Tests hand in the other view.
struct SystemFolderSource {
  std::function<std::wstring(int csidl)> shellFolder;
  std::function<std::wstring(const wchar_t* name)> environmentVariable;
};

// The process's own view: SHGetSpecialFolderPathW and GetEnvironmentVariableW.
SystemFolderSource ProcessFolderSource();

// The guarded places as seen through source, with every profile of the machine's
// ProfileList (HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList): the
// current user's profile is kept, every other one sealed.
GuardedPlaces GatherGuardedPlaces(const SystemFolderSource& source);

// True when folder is a full drive path that is not a root, has no reparse point at it or
// above it, and keeps clear of places (see GuardedPlaces), all compared resolved.
bool PassesFolderGuard(const std::wstring& folder, const GuardedPlaces& places);

}  // namespace nivora

#endif
