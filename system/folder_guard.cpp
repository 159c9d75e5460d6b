#include "system/folder_guard.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "common/handles.h"
#include "common/path_resolution.h"
#include "common/paths.h"
#include "common/reparse_points.h"

namespace nivora {
namespace {

const wchar_t kProfileListKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// Folders of the current user that the installer may write inside, never replace.
const int kUserFolders[] = {CSIDL_PROFILE,       CSIDL_PERSONAL, CSIDL_DESKTOPDIRECTORY,
                            CSIDL_APPDATA,       CSIDL_STARTUP,  CSIDL_PROGRAMS,
                            CSIDL_LOCAL_APPDATA, CSIDL_STARTMENU};
const int kProgramFilesFolders[] = {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86,
                                    CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86};
const wchar_t* const kProgramFilesVariables[] = {L"ProgramW6432", L"CommonProgramW6432",
                                                 L"ProgramFiles", L"ProgramFiles(x86)",
                                                 L"CommonProgramFiles",
                                                 L"CommonProgramFiles(x86)"};
// The all-users folders Windows keeps in ProgramData and Public: the all-users Startup
// folder above all, whose programs run for every user who logs on.
const int kAllUsersFolders[] = {CSIDL_COMMON_STARTUP,    CSIDL_COMMON_PROGRAMS,
                                CSIDL_COMMON_STARTMENU,  CSIDL_COMMON_TEMPLATES,
                                CSIDL_COMMON_ADMINTOOLS, CSIDL_COMMON_DESKTOPDIRECTORY,
                                CSIDL_COMMON_DOCUMENTS};

std::wstring Expanded(const std::wstring& text) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const DWORD length = ExpandEnvironmentStringsW(text.c_str(), buffer.data(),
                                                   static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::wstring();
    if (length <= buffer.size()) return std::wstring(buffer.data());
    buffer.resize(length);
  }
  return std::wstring();
}

// A text value (REG_SZ or REG_EXPAND_SZ, environment variables expanded); empty when
// missing or of another type.
std::wstring ReadExpandedText(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || bytes == 0) {
    return std::wstring();
  }
  std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                       &bytes) != ERROR_SUCCESS) {
    return std::wstring();
  }
  return Expanded(buffer.data());
}

struct ProfileList {
  std::wstring profilesFolder;
  std::wstring publicProfile;
  std::wstring defaultProfile;
  std::wstring programData;
  std::vector<std::wstring> profiles;
};

ProfileList ReadProfileList() {
  ProfileList list;
  UniqueRegKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfileListKey, 0, KEY_READ | KEY_WOW64_64KEY,
                    key.Receive()) != ERROR_SUCCESS) {
    return list;
  }
  list.profilesFolder = ReadExpandedText(key.Get(), L"ProfilesDirectory");
  list.publicProfile = ReadExpandedText(key.Get(), L"Public");
  list.defaultProfile = ReadExpandedText(key.Get(), L"Default");
  list.programData = ReadExpandedText(key.Get(), L"ProgramData");
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = 256;
    if (RegEnumKeyExW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    UniqueRegKey profile;
    if (RegOpenKeyExW(key.Get(), name, 0, KEY_READ | KEY_WOW64_64KEY, profile.Receive()) !=
        ERROR_SUCCESS) {
      continue;
    }
    const std::wstring folder = ReadExpandedText(profile.Get(), L"ProfileImagePath");
    if (!folder.empty()) list.profiles.push_back(folder);
  }
  return list;
}

void AddResolved(std::vector<std::wstring>& places, const std::wstring& folder) {
  if (!IsAbsoluteDrivePath(folder)) return;
  const std::wstring resolved = ResolvedPath(folder);
  if (resolved.empty()) return;
  if (std::find(places.begin(), places.end(), resolved) == places.end()) {
    places.push_back(resolved);
  }
}

// Every profile of the machine: the current user's is kept, every other one sealed, and
// so are Public and Default (the template of new profiles; where Windows does not record
// it, it lies in the profiles folder under that name).
void AddProfiles(GuardedPlaces& places, const ProfileList& list, const SystemFolderSource& source) {
  const std::wstring ownProfile = ResolvedPath(source.shellFolder(CSIDL_PROFILE));
  for (const std::wstring& profile : list.profiles) {
    const std::wstring resolved = ResolvedPath(profile);
    const bool own = CompareStringOrdinal(resolved.c_str(), -1, ownProfile.c_str(), -1, TRUE) ==
                     CSTR_EQUAL;
    AddResolved(own ? places.kept : places.sealed, profile);
  }
  AddResolved(places.kept, list.profilesFolder);
  AddResolved(places.sealed, !list.publicProfile.empty() ? list.publicProfile
                                                          : source.environmentVariable(L"PUBLIC"));
  std::wstring defaultProfile = list.defaultProfile;
  if (defaultProfile.empty() && !list.profilesFolder.empty()) {
    defaultProfile = EnsureTrailingBackslash(list.profilesFolder) + L"Default";
  }
  AddResolved(places.sealed, defaultProfile);
}

// ProgramData holds other programs' folders, which may be replaced, and Windows' own
// "Microsoft" folder (the all-users Start menu and Startup among them), which may not.
void AddProgramData(GuardedPlaces& places, const ProfileList& list, const SystemFolderSource& source) {
  const std::wstring programData =
      !list.programData.empty() ? list.programData : source.shellFolder(CSIDL_COMMON_APPDATA);
  if (programData.empty()) return;
  AddResolved(places.kept, programData);
  AddResolved(places.sealed, EnsureTrailingBackslash(programData) + L"Microsoft");
}

}  // namespace

SystemFolderSource ProcessFolderSource() {
  SystemFolderSource source;
  source.shellFolder = [](int csidl) {
    wchar_t buffer[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) return std::wstring();
    return std::wstring(buffer);
  };
  source.environmentVariable = [](const wchar_t* name) {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(buffer, length);
  };
  return source;
}

GuardedPlaces GatherGuardedPlaces(const SystemFolderSource& source) {
  GuardedPlaces places;
  AddResolved(places.sealed, source.shellFolder(CSIDL_WINDOWS));
  for (int csidl : kAllUsersFolders) AddResolved(places.sealed, source.shellFolder(csidl));
  for (int csidl : kProgramFilesFolders) AddResolved(places.kept, source.shellFolder(csidl));
  for (const wchar_t* name : kProgramFilesVariables) {
    AddResolved(places.kept, source.environmentVariable(name));
  }
  for (int csidl : kUserFolders) AddResolved(places.kept, source.shellFolder(csidl));
  const ProfileList profiles = ReadProfileList();
  AddProfiles(places, profiles, source);
  AddProgramData(places, profiles, source);
  return places;
}

bool PassesFolderGuard(const std::wstring& folder, const GuardedPlaces& places) {
  if (!IsAbsoluteDrivePath(folder)) return false;
  const std::wstring resolved = ResolvedPath(folder);
  if (resolved.empty() || IsRootPath(resolved)) return false;
  if (HasReparsePointOnPath(folder)) return false;
  for (const std::wstring& sealed : places.sealed) {
    if (IsSameOrInside(resolved, sealed)) return false;
  }
  for (const std::wstring& kept : places.kept) {
    if (IsSameOrInside(kept, resolved)) return false;
  }
  return true;
}

}  // namespace nivora
