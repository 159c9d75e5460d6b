/*
 * Checks the validation of an install path in the order it happens: the text, the free space, then
 * creating the folder and writing to it. Text cases need no particular drive, while the space and
 * write cases use small mapped drives whose limits are known. Several tests also look at what is
 * left on disk, because a check can create the folder even when it ends in an error.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "common/files.h"
#include "support/test_env.h"
#include "system/disk_space.h"
#include "system/folder_checks.h"
#include "test_drives.h"

namespace nivora {
namespace {

// Being 64-bit, it keeps sums such as 2 * kMiB in the type the size parameters use.
constexpr int64_t kMiB = 1024 * 1024;

TEST(FolderChecksTest, TextIsCheckedBeforeTheDrive) {
  struct Case {
    std::wstring path;
    int code;
  };
  // The order of the checks shows in the results: "1" is too short and therefore invalid, while
  // "1:" gets as far as the letter test. A forward slash counts as an illegal character, and a
  // bare "C:" is accepted.
  const Case cases[] = {
      {L"", kPathEmpty},
      {L"C", kPathInvalid},
      {L"1", kPathInvalid},  // one character is tested before the letter
      {L"1:", kPathBadDriveLetter},
      {L"\u00e9:\\x", kPathBadDriveLetter},
      {L"CD", kPathInvalid},
      {L"C;\\x", kPathInvalid},
      {L"C:\\a?b", kPathIllegalCharacter},
      {L"C:/x", kPathIllegalCharacter},
      {L"C:\\a:b", kPathIllegalCharacter},
      {L"C:\\a\"b", kPathIllegalCharacter},
      {L"C:\\a<b", kPathIllegalCharacter},
      {L"C:\\a>b", kPathIllegalCharacter},
      {L"C:\\a|b", kPathIllegalCharacter},
      {L"C:\\a*b", kPathIllegalCharacter},
      {L"C:", kPathOk},
      {L"c:\\", kPathOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Needing no bytes or one byte must not change the verdict on the text.
    EXPECT_EQ(CheckInstallPath(c.path, 0), c.code);
    EXPECT_EQ(CheckInstallPath(c.path, 1), c.code);
  }
}

TEST(FolderChecksTest, FolderIsCreatedAndLeftWithoutTheProbe) {
  const std::wstring folder = testenv::ScratchFolder() + L"\\checks\\new\\Nivora";
  // The folder has to be missing at first, or the test could not tell that the check created it.
  ASSERT_FALSE(IsFolder(folder));
  EXPECT_EQ(CheckInstallPath(folder + L"\\", 1), kPathOk);
  EXPECT_TRUE(IsFolder(folder));
  std::vector<std::wstring> folders;
  std::vector<std::wstring> files;
  // An empty listing shows that the file used to test writing was removed again.
  ASSERT_TRUE(ListFolder(folder, folders, files));
  EXPECT_TRUE(folders.empty());
  EXPECT_TRUE(files.empty());
}

TEST(FolderChecksTest, MissingDriveFailsTheWriteTest) {
  const wchar_t letter = testdrives::UnusedDriveLetter();
  ASSERT_NE(letter, 0);
  const std::wstring path = std::wstring{letter, L':', L'\\'} + L"Nivora";
  EXPECT_EQ(CheckInstallPath(path, 1), kPathNotWritable);
  // No real size is negative, so -7 still being there proves that a failed call leaves both
  // outputs untouched.
  int64_t freeBytes = -7;
  int64_t totalBytes = -7;
  EXPECT_FALSE(GetDiskFreeBytes(path, freeBytes, totalBytes));
  EXPECT_EQ(freeBytes, -7);
  EXPECT_EQ(totalBytes, -7);
  EXPECT_FALSE(GetDiskFreeBytes(L"", freeBytes, totalBytes));
}

class FolderChecksOnDrivesTest : public testdrives::TestDrivesTest {};

TEST_F(FolderChecksOnDrivesTest, FreeSpaceIsTheVolumesOwn) {
  auto small = Map("small");
  ASSERT_TRUE(small);
  int64_t freeBytes = 0;
  int64_t totalBytes = 0;
  // This folder is never created; the answer comes from the drive that the path names.
  ASSERT_TRUE(GetDiskFreeBytes(small->Root() + L"any\\folder", freeBytes, totalBytes));
  EXPECT_EQ(freeBytes, kMiB);
  EXPECT_EQ(totalBytes, kMiB);
}

TEST_F(FolderChecksOnDrivesTest, DriveWithoutEnoughSpace) {
  auto small = Map("small");
  ASSERT_TRUE(small);
  const std::wstring folder = small->Root() + L"Nivora";

  // The drive has exactly 1 MiB free, so one byte more is refused, while exactly 1 MiB passes
  // further down.
  EXPECT_EQ(CheckInstallPath(folder, 2 * kMiB), kPathNoSpace);
  EXPECT_EQ(CheckInstallPath(folder, kMiB + 1), kPathNoSpace);
  EXPECT_FALSE(IsFolder(folder));  // the space test comes before the folder is made
  EXPECT_EQ(PathErrorText(kPathNoSpace, 2 * kMiB), L"空间不足，至少需要2.00MB！");

  EXPECT_EQ(CheckInstallPath(folder, kMiB), kPathOk);
  EXPECT_TRUE(IsFolder(folder));
}

TEST_F(FolderChecksOnDrivesTest, FolderThatCannotTakeAFile) {
  auto tiny = Map("tiny");
  ASSERT_TRUE(tiny);
  const std::wstring folder = tiny->Root() + L"Nivora";
  // The drive can hold a folder but no file, so creation succeeds and the write test fails.
  EXPECT_EQ(CheckInstallPath(folder, 0), kPathNotWritable);
  EXPECT_TRUE(IsFolder(folder));  // made even though the check failed
  // The folder exists by now, and one required byte still gives the write error, not the space
  // error.
  EXPECT_EQ(CheckInstallPath(folder, 1), kPathNotWritable);
}

}  // namespace
}  // namespace nivora
