/*
 * Checks which folders the installer may delete before it puts a new version in place. The first
 * tests call RemovePreviousProgramFolder on real folders below the scratch folder; the last two
 * only ask the path predicates for a verdict, so they can name system folders without touching
 * them. The removal remembers within the process that it has run, so the fixture resets that state
 * around each test. Some tests reset it again halfway to get a second attempt.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "common/data_folder.h"
#include "common/files.h"
#include "support/system_folders.h"
#include "support/test_env.h"
#include "system/program_folder_removal.h"

namespace nivora {
namespace {

using testenv::ShellFolder;
using testenv::WindowsFolder;

// A program folder with some content, as an installation leaves it.
std::wstring MakeProgramFolder(const std::wstring& folder) {
  // Creating the subfolder creates the program folder above it as well, so both files have a place
  // to go.
  CreateFolderTree(folder + L"\\Main");
  WriteFileBytes(folder + L"\\Portal.exe", Bytes{'M', 'Z'});
  WriteFileBytes(folder + L"\\Main\\core.dll", Bytes{'M', 'Z'});
  return folder;
}

class ProgramFolderRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramFolderRemovalForTesting();
    // A folder named after the running test keeps the tests from seeing each other's files.
    root_ = testenv::ScratchFolder() + L"\\removal\\" +
            WideName(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(CreateFolderTree(root_));
  }
  void TearDown() override { ResetProgramFolderRemovalForTesting(); }

  static std::wstring WideName(const char* name) {
    // Widens character by character, which is enough because test names are plain ASCII
    // identifiers.
    return std::wstring(name, name + std::char_traits<char>::length(name));
  }
  std::wstring root_;
};

TEST_F(ProgramFolderRemovalTest, PreviousFolderIsDeletedOncePerProcess) {
  InstallFacts facts;
  facts.previousFound = true;
  facts.previousProgramFolder = MakeProgramFolder(root_ + L"\\Nivora");
  facts.resourceDir = root_ + L"\\NivoraResource";

  RemovePreviousProgramFolder(facts);
  EXPECT_FALSE(IsFolder(facts.previousProgramFolder));

  MakeProgramFolder(facts.previousProgramFolder);  // the retry's extraction refilled it
  // The same facts must now do nothing. A second deletion would take away the files that the retry
  // has just extracted.
  RemovePreviousProgramFolder(facts);
  EXPECT_TRUE(IsFolder(facts.previousProgramFolder + L"\\Main"));
}

TEST_F(ProgramFolderRemovalTest, LegacyFolderIsDeletedOncePerProcess) {
  InstallFacts facts;
  facts.legacyFound = true;
  facts.legacyProgramFolder = MakeProgramFolder(root_ + L"\\Old Nivora");
  // This path is filled in while previousFound keeps its default, so a folder without its flag has
  // to stay.
  facts.previousProgramFolder = MakeProgramFolder(root_ + L"\\Untouched");

  RemovePreviousProgramFolder(facts);
  EXPECT_FALSE(IsFolder(facts.legacyProgramFolder));
  EXPECT_TRUE(IsFolder(facts.previousProgramFolder));  // legacy wins; previousFound is unset

  MakeProgramFolder(facts.legacyProgramFolder);
  RemovePreviousProgramFolder(facts);  // a second install thread
  EXPECT_TRUE(IsFolder(facts.legacyProgramFolder + L"\\Main"));
}

TEST_F(ProgramFolderRemovalTest, NothingFoundDeletesNothing) {
  InstallFacts facts;
  // Both paths name real folders but neither flag is set: the flags decide, not the paths.
  facts.legacyProgramFolder = MakeProgramFolder(root_ + L"\\A");
  facts.previousProgramFolder = MakeProgramFolder(root_ + L"\\B");
  RemovePreviousProgramFolder(facts);
  EXPECT_TRUE(IsFolder(facts.legacyProgramFolder));
  EXPECT_TRUE(IsFolder(facts.previousProgramFolder));
}

TEST_F(ProgramFolderRemovalTest, RelativeAndEmptyFoldersAreNeverDeleted) {
  MakeProgramFolder(root_ + L"\\rel");
  wchar_t saved[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, saved);
  // From here "rel" and ".\\rel" really lead to the folder made above. Without this step they
  // would point at nothing, and the test would pass even if relative paths were accepted.
  ASSERT_TRUE(SetCurrentDirectoryW(root_.c_str()));
  for (const wchar_t* folder : {L"rel", L".\\rel", L"", L"\\", L"."}) {
    SCOPED_TRACE(folder);
    // Each spelling gets a fresh attempt, so the once-per-process rule cannot hide a wrong
    // deletion in a later round.
    ResetProgramFolderRemovalForTesting();
    InstallFacts facts;
    facts.previousFound = true;
    facts.previousProgramFolder = folder;
    RemovePreviousProgramFolder(facts);
    EXPECT_TRUE(IsFolder(root_ + L"\\rel\\Main"));
  }
  // The current directory belongs to the whole process, so later tests need the old one back.
  SetCurrentDirectoryW(saved);
}

TEST_F(ProgramFolderRemovalTest, FolderHoldingTheResourcesOrTheDataFolderIsKept) {
  const std::wstring withResources = MakeProgramFolder(root_ + L"\\WithResources");
  CreateFolderTree(withResources + L"\\NivoraResource\\theme1");

  InstallFacts facts;
  facts.previousFound = true;
  facts.previousProgramFolder = withResources;
  // The resources lie inside the program folder, so deleting the program folder would take the
  // user's themes with it.
  facts.resourceDir = withResources + L"\\NivoraResource";
  RemovePreviousProgramFolder(facts);
  EXPECT_TRUE(IsFolder(facts.resourceDir + L"\\theme1"));

  // The data folder belongs to the user's settings, whatever the records say.
  const std::wstring marker = GetDataFolder() + L"\\removal-marker.txt";
  ASSERT_TRUE(WriteFileBytes(marker, Bytes{'x'}));
  ResetProgramFolderRemovalForTesting();
  facts.previousProgramFolder = GetDataFolder();
  // Moving the resource folder away leaves the data folder rule as the only reason to refuse.
  facts.resourceDir = root_ + L"\\elsewhere";
  RemovePreviousProgramFolder(facts);
  // The marker was written with one byte, so a size of 1 shows that it is still there and
  // unchanged.
  EXPECT_EQ(FileSizeOf(marker), 1);
  DeleteFileW(marker.c_str());
}

TEST_F(ProgramFolderRemovalTest, FolderBeyondThePathBufferIsLeftAlone) {
  // Made through the long-path form, which the removal does not use.
  const std::wstring outer = root_ + L"\\" + std::wstring(200, L'a');
  // The two names and the backslash between them make 200 + 1 + 100 = 301 characters, already over
  // MAX_PATH (260) before root_ is counted. Each name alone stays below the 255 that a file system
  // allows.
  const std::wstring folder = outer + L"\\" + std::wstring(100, L'b');
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + outer).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));

  InstallFacts facts;
  facts.previousFound = true;
  // Passed without the long-path prefix, as a path from the records would be.
  facts.previousProgramFolder = folder;
  RemovePreviousProgramFolder(facts);
  EXPECT_TRUE(IsFolder(L"\\\\?\\" + folder));
}

TEST_F(ProgramFolderRemovalTest, FoldersItCannotOwnAreRefused) {
  const std::wstring windows = WindowsFolder();
  const std::wstring profile = ShellFolder(CSIDL_PROFILE);
  struct Case {
    std::wstring folder;
    bool removable;
  };
  // The refused paths are empty, relative, drive-relative ("C:Nivora"), network, drive root,
  // system, profile, data or resource paths. Dots count after they are resolved: "C:\\Nivora\\.."
  // is the drive root. The accepted ones at the end show that a folder below Program Files is fine
  // although Program Files itself is not, and that lower-case drives and forward slashes are
  // allowed.
  const Case cases[] = {
      {L"", false},
      {L"Nivora", false},
      {L"..\\Nivora", false},
      {L"C:Nivora", false},
      {L"\\Nivora", false},
      {L"\\\\server\\share\\Nivora", false},
      {L"C:\\", false},
      {L"c:/", false},
      {L"D:\\", false},
      {L"C:\\Nivora\\..", false},
      {windows, false},
      {windows + L"\\", false},
      {windows + L"\\system32", false},
      {ShellFolder(CSIDL_PROGRAM_FILES), false},
      {ShellFolder(CSIDL_PROGRAM_FILESX86), false},
      {profile, false},
      {profile + L"\\..", false},
      {GetDataFolder(), false},
      {root_ + L"\\NivoraResource", false},
      {root_, false},  // holds the resource folder below
      {ShellFolder(CSIDL_PROGRAM_FILES) + L"\\Nivora", true},
      {L"C:\\Nivora", true},
      {L"c:/Games/Nivora", true},
      {root_ + L"\\Nivora", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(IsRemovableProgramFolder(c.folder, root_ + L"\\NivoraResource"), c.removable);
  }
}

TEST(AbsoluteDrivePathTest, OnlyFullDrivePathsCount) {
  struct Case {
    const wchar_t* path;
    bool absolute;
  };
  // A path counts once it has a letter, a colon and a slash of either kind, so "C:\\" is the
  // shortest that passes. "C:x" lacks the slash and "1:\\x" the letter.
  const Case cases[] = {
      {L"", false},        {L"C", false},           {L"C:", false},
      {L"C:x", false},     {L"1:\\x", false},       {L"\\x", false},
      {L"\\\\s\\x", false}, {L"x\\y", false},       {L"C:\\", true},
      {L"d:/x", true},     {L"C:\\Nivora\\", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsAbsoluteDrivePath(c.path), c.absolute);
  }
}

}  // namespace
}  // namespace nivora
