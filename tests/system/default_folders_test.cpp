/*
 * Checks the per-user application data path and the choice of the default resource folder. The
 * path is compared with what the shell reports. The folder tests map extra drives of chosen size
 * and type, then expect either the NivoraResource folder at a drive's root or the one under
 * application data.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "system/default_folders.h"
#include "test_drives.h"

namespace nivora {
namespace {

std::wstring AppData() {
  wchar_t folder[MAX_PATH] = {};
  SHGetSpecialFolderPathW(nullptr, folder, CSIDL_APPDATA, FALSE);
  return folder;
}

TEST(AppDataPathTest, RoamingFolderWithoutTrailingBackslash) {
  const std::wstring path = GetAppDataPath();
  EXPECT_EQ(path, AppData());
  ASSERT_FALSE(path.empty());
  EXPECT_NE(path.back(), L'\\');
  EXPECT_EQ(GetAppDataPath(), path);
}

class DefaultResourceFolderTest : public testdrives::TestDrivesTest {
 protected:
  // The letter Y gives "Y:\NivoraResource".
  static std::wstring OnDrive(wchar_t letter) {
    return std::wstring{letter, L':', L'\\'} + L"NivoraResource";
  }
};

TEST_F(DefaultResourceFolderTest, OnlySystemDriveGivesTheAppDataFolder) {
  testdrives::OnlySystemDriveFixed onlySystem;
  ASSERT_TRUE(onlySystem.ok());
  EXPECT_EQ(DefaultResourceFolder(), AppData() + L"\\NivoraResource");
}

TEST_F(DefaultResourceFolderTest, FixedDriveWithMoreSpaceIsChosen) {
  // The mapped drive must have more free space than every other fixed drive on the machine, or a
  // different letter would win.
  auto huge = Map("huge");
  ASSERT_TRUE(huge);
  EXPECT_EQ(DefaultResourceFolder(), OnDrive(huge->letter()));
}

TEST_F(DefaultResourceFolderTest, OnlyFixedDrivesCount) {
  testdrives::OnlySystemDriveFixed onlySystem;
  ASSERT_TRUE(onlySystem.ok());
  // Each type offers the same large space, so only the drive type can explain why the drive is
  // passed over.
  for (UINT type : {DRIVE_REMOTE, DRIVE_REMOVABLE, DRIVE_CDROM}) {
    SCOPED_TRACE(type);
    auto huge = Map("huge", type);
    ASSERT_TRUE(huge);
    EXPECT_EQ(DefaultResourceFolder(), AppData() + L"\\NivoraResource");
  }
}

// The higher letter is mapped first, so the expected result follows the alphabet and not the order
// of mapping.
TEST_F(DefaultResourceFolderTest, EqualSpaceKeepsTheEarlierLetter) {
  auto later = Map("huge");
  ASSERT_TRUE(later);
  auto earlier = Map("huge");  // letters are handed out from Z downwards
  ASSERT_TRUE(earlier);
  ASSERT_LT(earlier->letter(), later->letter());
  EXPECT_EQ(DefaultResourceFolder(), OnDrive(earlier->letter()));
}

}  // namespace
}  // namespace nivora
