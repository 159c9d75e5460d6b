// The guard that keeps the removal, the migration and the folder proposal away from the
// system's places and other users' folders. What it must refuse is read here from other
// sources than the guard's own (the registry's recorded folders, the environment, Wine's
// prefix layout), and the links are Unix symbolic links inside Wine's drives, made by
// tests/support/make_test_links.sh before the program starts.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "support/test_env.h"
#include "system/folder_guard.h"
#include "system/program_folder_removal.h"

namespace nivora {
namespace {

const wchar_t kCurrentVersion[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const wchar_t kShellFolders[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// A text value of the 64-bit registry view; empty when missing.
std::wstring RegistryText(HKEY root, const wchar_t* path, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return L"";
  wchar_t buffer[1024] = {};
  DWORD bytes = sizeof buffer - sizeof(wchar_t);
  const LONG status = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &bytes);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::wstring(buffer) : std::wstring();
}

std::wstring ShortName(const std::wstring& path) {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(buffer, length);
}

std::wstring Upper(std::wstring path) {
  for (wchar_t& c : path) c = static_cast<wchar_t>(towupper(c));
  return path;
}

// The folders of a 64-bit Windows as the registry records them.
struct RecordedFolders {
  std::wstring programFiles = RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersion, L"ProgramFilesDir");
  std::wstring programFilesX86 =
      RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersion, L"ProgramFilesDir (x86)");
  std::wstring commonFiles = RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersion, L"CommonFilesDir");
  std::wstring commonFilesX86 =
      RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersion, L"CommonFilesDir (x86)");
  std::wstring programData = RegistryText(HKEY_LOCAL_MACHINE, kShellFolders, L"Common AppData");
  std::wstring commonStartup = RegistryText(HKEY_LOCAL_MACHINE, kShellFolders, L"Common Startup");
  std::wstring appData = RegistryText(HKEY_CURRENT_USER, kShellFolders, L"AppData");
  std::wstring profile = testenv::Var(L"USERPROFILE");
  std::wstring windows = testenv::Var(L"SystemRoot");
};

// Wine keeps its profiles in C:\users; Windows names the template of new ones Default.
const std::wstring kProfiles = L"C:\\users";
const std::wstring kPublic = L"C:\\users\\Public";
const std::wstring kDefault = L"C:\\users\\Default";

std::wstring Links() { return testenv::ScratchFolder() + L"\\links"; }

// The link inside the prefix's drive_c, named after this program's scratch folder.
std::wstring LinkInDriveC() {
  const std::wstring scratch = testenv::ScratchFolder();
  return L"C:\\nivora-links\\" + scratch.substr(scratch.rfind(L'\\') + 1) + L"\\to_windows";
}

struct Case {
  std::wstring folder;
  bool passes;
};

void ExpectGuard(const std::vector<Case>& cases, const GuardedPlaces& places) {
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.folder));
    ASSERT_FALSE(c.folder.empty()) << "a recorded folder is missing from this system";
    EXPECT_EQ(PassesFolderGuard(c.folder, places), c.passes);
  }
}

class FolderGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(IsFolder(Links() + L"\\plain")) << "make_test_links.sh did not run";
    ASSERT_FALSE(recorded_.programFiles.empty());
  }
  RecordedFolders recorded_;
};

TEST_F(FolderGuardTest, SystemPlacesAndOtherProfilesAreRefused) {
  const RecordedFolders& r = recorded_;
  ExpectGuard({{r.programFiles, false},
               {r.programFiles + L"\\", false},
               {Upper(r.programFiles), false},
               {r.programFilesX86, false},
               {r.commonFiles, false},
               {r.commonFilesX86, false},
               {r.programData, false},
               {r.programData + L"\\Microsoft", false},
               {r.programData + L"\\Microsoft\\Windows", false},
               {r.commonStartup, false},
               {r.commonStartup + L"\\Nivora", false},
               {kProfiles, false},
               {kPublic, false},
               {kPublic + L"\\Nivora", false},
               {kDefault, false},
               {kDefault + L"\\AppData\\Roaming\\Nivora", false},
               {r.profile, false},
               {r.appData, false},
               {r.windows, false},
               {r.windows + L"\\system32\\Nivora", false},
               {L"C:\\", false},
               {r.programFiles + L"\\Nivora", true},
               {r.programFilesX86 + L"\\Nivora", true},
               {r.programData + L"\\Nivora", true},
               {r.appData + L"\\Nivora", true},
               {L"C:\\Nivora", true}},
              GatherGuardedPlaces(ProcessFolderSource()));
}

// A link is refused wherever it leads, and so is every folder reached through one.
TEST_F(FolderGuardTest, ReparsePointsAtTheFolderOrAboveAreRefused) {
  ExpectGuard({{Links() + L"\\to_windows", false},
               {Links() + L"\\to_windows\\system32", false},
               {Links() + L"\\to_windows\\Nivora", false},
               {Links() + L"\\to_plain", false},
               {Links() + L"\\to_plain\\Nivora", false},
               {Links() + L"\\plain\\..\\to_plain\\.\\Nivora", false},
               {LinkInDriveC(), false},
               {LinkInDriveC() + L"\\Nivora", false},
               {Links() + L"\\plain", true},
               {Links() + L"\\plain\\Nivora", true}},
              GatherGuardedPlaces(ProcessFolderSource()));
}

TEST_F(FolderGuardTest, ShortNamesAreSeenThrough) {
  const RecordedFolders& r = recorded_;
  std::vector<Case> cases;
  for (const std::wstring& folder : {r.programFiles, r.programFilesX86, r.commonFiles, r.programData}) {
    const std::wstring shortName = ShortName(folder);
    if (!shortName.empty() && shortName != folder) {
      cases.push_back({shortName, false});
      cases.push_back({shortName + L"\\Nivora", true});
    }
  }
  if (cases.empty()) GTEST_SKIP() << "this file system gives no 8.3 names for the system folders";
  ExpectGuard(cases, GatherGuardedPlaces(ProcessFolderSource()));
}

// A 32-bit process on 64-bit Windows gets only the "(x86)" folders from CSIDL and
// %ProgramFiles%; the 64-bit ones still must not be taken.
TEST_F(FolderGuardTest, The64BitProgramFilesAreGuardedInThe32BitView) {
  const RecordedFolders& r = recorded_;
  ASSERT_FALSE(r.programFilesX86.empty());
  const SystemFolderSource process = ProcessFolderSource();
  SystemFolderSource view32 = process;
  view32.shellFolder = [&](int csidl) {
    if (csidl == CSIDL_PROGRAM_FILES) return r.programFilesX86;
    if (csidl == CSIDL_PROGRAM_FILES_COMMON) return r.commonFilesX86;
    return process.shellFolder(csidl);
  };
  view32.environmentVariable = [&](const wchar_t* name) {
    const std::wstring variable = name;
    if (variable == L"ProgramFiles") return r.programFilesX86;
    if (variable == L"CommonProgramFiles") return r.commonFilesX86;
    if (variable == L"ProgramW6432") return r.programFiles;
    if (variable == L"CommonProgramW6432") return r.commonFiles;
    return process.environmentVariable(name);
  };
  std::vector<Case> cases = {{r.programFiles, false},
                             {r.commonFiles, false},
                             {r.programFilesX86, false},
                             {r.programFiles + L"\\Nivora", true}};
  const std::wstring shortName = ShortName(r.programFiles);
  if (!shortName.empty() && shortName != r.programFiles) cases.push_back({shortName, false});
  ExpectGuard(cases, GatherGuardedPlaces(view32));
}

// The all-users folders are guarded where Windows records them, also when they were
// moved out of ProgramData.
TEST_F(FolderGuardTest, AllUsersFoldersAreGuardedWhereverTheyAre) {
  const std::wstring moved = Links() + L"\\plain\\All Users Startup";
  const SystemFolderSource process = ProcessFolderSource();
  SystemFolderSource source = process;
  source.shellFolder = [&](int csidl) {
    return csidl == CSIDL_COMMON_STARTUP ? moved : process.shellFolder(csidl);
  };
  ExpectGuard({{moved, false}, {moved + L"\\Nivora", false}, {Links() + L"\\plain\\Nivora", true}},
              GatherGuardedPlaces(source));
}

// Another account's profile, recorded the way Windows records it (an expandable text).
class OtherProfileTest : public FolderGuardTest {
 protected:
  void SetUp() override {
    FolderGuardTest::SetUp();
    const std::wstring value = L"%SystemDrive%\\users\\nivora-other";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"ProfileImagePath", 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    ASSERT_TRUE(CreateFolderTree(kOther + L"\\AppData\\Roaming"));
  }
  void TearDown() override {
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), KEY_WOW64_64KEY, 0);
    DeletePath(kOther);
  }
  const std::wstring kOther = L"C:\\users\\nivora-other";
  const std::wstring key_ = std::wstring(kProfileList) + L"\\S-1-5-21-1111-2222-3333-4242";
};

TEST_F(OtherProfileTest, NothingInsideItPasses) {
  ExpectGuard({{kOther, false},
               {kOther + L"\\AppData\\Roaming\\Nivora", false},
               {kOther + L"\\Nivora", false},
               {recorded_.appData + L"\\Nivora", true}},
              GatherGuardedPlaces(ProcessFolderSource()));
}

// The removal adds the user's data: the data folder and the resource folder given.
TEST_F(FolderGuardTest, RemovalAlsoKeepsTheResourceFolder) {
  const std::wstring resources = Links() + L"\\plain\\wallpapers";
  const GuardedPlaces places = GatherGuardedPlaces(ProcessFolderSource());
  EXPECT_FALSE(IsRemovableProgramFolder(Links() + L"\\plain", resources, places));
  EXPECT_FALSE(IsRemovableProgramFolder(resources, resources, places));
  EXPECT_TRUE(IsRemovableProgramFolder(Links() + L"\\plain\\program", resources, places));
  EXPECT_FALSE(IsRemovableProgramFolder(Links() + L"\\to_plain", resources, places));
}

}  // namespace
}  // namespace nivora
