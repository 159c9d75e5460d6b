// Detection of an earlier installation of the product from its registry records.
// The major number of the uninstall entry's "DisplayVersion" tells the generations
// apart: 1 is the older generation, 2 or more the current one, anything else (no
// entry, an empty or unreadable text, 0 or less) means no earlier installation.
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/handles.h"
#include "common/paths.h"
#include "common/registry_text.h"
#include "common/text.h"
#include "engine/install_service.h"
#include "system/program_folder_removal.h"
#include "system/registry_records.h"

namespace nivora {
namespace {

const wchar_t* const kLegacyProcesses[] = {
    L"Portal.exe",     L"Refresher.exe",    L"webshell.exe",  L"webshell1.exe",
    L"shelfbar.exe",   L"removeShelf.exe",  L"Viewer.exe",    L"NIVORAViewer.exe",
    L"Panelet.exe",    L"QZServ.exe",       L"Fadeout.exe",   L"Showcase.exe",
    L"pCtxPopup.exe",  L"SkinShift.exe",    L"vaaser.exe",    L"NivoInit.exe",
    L"NIVORA.exe",     L"TraceTool.exe"};
const wchar_t* const kLegacyComponentFolders[] = {L"WallPaper", L"Fadeout", L"Dock"};
const wchar_t* const kCurrentProcesses[] = {L"Portal.exe", L"Refresher.exe"};

constexpr int kLegacyMajorVersion = 1;

// The current user's "installBiZhiDir" as a folder path; empty when the product key or
// the value is missing.
std::wstring ResourceFolderOfProductKey() {
  UniqueRegKey key = OpenRecordKey(HKEY_CURRENT_USER, kProductKey);
  if (!key) return std::wstring();
  std::wstring folder = TrimTrailingBackslash(ReadRegistryText(key.Get(), L"installBiZhiDir"));
  key.Reset();
  return SlashesToBackslashes(folder);
}

// "UninstallString" up to, not including, its last backslash; the whole text without one.
std::wstring FolderOfUninstaller(const std::wstring& uninstallString) {
  size_t backslash = uninstallString.rfind(L'\\');
  return backslash == std::wstring::npos ? uninstallString : uninstallString.substr(0, backslash);
}

// Names of the direct subfolders of a program folder that hold components: all but
// the browser and the core, each once, in directory order. False when the folder
// cannot be listed.
bool ListComponentFolders(const std::wstring& programFolder, std::vector<std::wstring>& names) {
  std::vector<std::wstring> folders;
  std::vector<std::wstring> files;
  if (!ListFolder(programFolder, folders, files)) return false;
  for (const std::wstring& folder : folders) {
    std::wstring name = folder.substr(programFolder.size() + 1);
    if (name == L"Browser" || name == L"Main") continue;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return true;
}

}  // namespace

bool InstallService::DetectLegacyInstallation() {
  UniqueRegKey entry = OpenRecordKey(HKEY_LOCAL_MACHINE, kUninstallEntryKey);
  if (!entry) return false;
  std::wstring version = ReadRegistryText(entry.Get(), L"DisplayVersion");
  if (version.empty() || MajorVersion(version) != kLegacyMajorVersion) return false;
  legacyVersion = version;
  legacyProgramFolder = FolderOfUninstaller(ReadRecordPath(entry.Get(), L"UninstallString"));
  entry.Reset();
  legacyResourceFolder = ResourceFolderOfProductKey();
  legacyKillList.insert(legacyKillList.end(), std::begin(kLegacyProcesses),
                        std::end(kLegacyProcesses));
  legacyComponents.insert(legacyComponents.end(), std::begin(kLegacyComponentFolders),
                          std::end(kLegacyComponentFolders));
  legacyFound = true;
  return true;
}

bool InstallService::DetectInstallation() {
  UniqueRegKey entry = OpenRecordKey(HKEY_LOCAL_MACHINE, kUninstallEntryKey);
  if (!entry) return false;
  std::wstring version = ReadRegistryText(entry.Get(), L"DisplayVersion");
  if (version.empty() || MajorVersion(version) <= kLegacyMajorVersion) return false;
  previousEntry[kPreviousPublisher] = ReadRegistryText(entry.Get(), L"Publisher");
  previousEntry[kPreviousDisplayName] = ReadRegistryText(entry.Get(), L"DisplayName");
  previousEntry[kPreviousDisplayIcon] = ReadRegistryText(entry.Get(), L"DisplayIcon");
  previousEntry[kPreviousDisplayVersion] = version;
  previousEntry[kPreviousInstallDate] = ReadRegistryText(entry.Get(), L"InstallDate");
  previousEntry[kPreviousProgramFolder] =
      TrimTrailingBackslash(ReadRegistryText(entry.Get(), L"InstallLocation"));
  previousEntry[kPreviousResourceFolder] = ResourceFolderOfProductKey();
  previousEntry[kPreviousUninstallString] = ReadRecordPath(entry.Get(), L"UninstallString");
  previousEntry[kPreviousUrlInfoAbout] = ReadRegistryText(entry.Get(), L"UrlInfoAbout");
  entry.Reset();
  // An entry whose program folder cannot be listed does not count as an installation.
  // Neither does one without a full path: listing an empty or relative text would
  // list the current drive's root or the working folder as the program folder.
  if (!IsAbsoluteDrivePath(previousEntry[kPreviousProgramFolder]) ||
      !ListComponentFolders(previousEntry[kPreviousProgramFolder], previousComponents)) {
    return false;
  }
  killList.insert(killList.end(), std::begin(kCurrentProcesses), std::end(kCurrentProcesses));
  previousFound = true;
  return true;
}

}  // namespace nivora
