/*
 * Creates shortcuts on the real desktop and reads them back from the saved file to check target,
 * working folder and icon. Each test that creates one first deletes any existing shortcut, so a
 * stale file cannot pass for a new one. The fixture supplies COM and a folder with a stub
 * Portal.exe, on top of the clean-up it inherits.
 */
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "common/files.h"
#include "common/paths.h"
#include "record_keys_fixture.h"
#include "shortcut_reader.h"
#include "support/test_env.h"
#include "system/desktop_shortcut.h"

namespace nivora {
namespace {

using testshortcut::ReadShortcut;

std::wstring SlashesToForward(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  return path;
}

std::wstring Desktop() {
  wchar_t folder[MAX_PATH] = {};
  SHGetSpecialFolderPathW(nullptr, folder, CSIDL_DESKTOPDIRECTORY, FALSE);
  return folder;
}

// Shares the shortcut file with the registration tests, so it runs in the same
// program under the same clean-up.
class DesktopShortcutTest : public testrecords::RecordKeysTest {
 protected:
  void SetUp() override {
    RecordKeysTest::SetUp();
    // COM has to be running on this thread before a shell link can be created or read; TearDown
    // closes it before the base class cleans up.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    folder_ = testenv::ScratchFolder() + L"\\shortcut\\Nivora App";
    ASSERT_TRUE(CreateFolderTree(folder_));
    // Two bytes are enough, since the program is only pointed at and never started.
    ASSERT_TRUE(WriteFileBytes(folder_ + L"\\Portal.exe", Bytes{'M', 'Z'}));
  }
  void TearDown() override {
    CoUninitialize();
    RecordKeysTest::TearDown();
  }
  // No shortcut on the desktop, so that the one read next was made by the call under test.
  void ClearDesktopShortcut() {
    // The result is ignored because the file may not exist; the attribute check below is what
    // proves it is gone.
    DeleteFileW(DesktopShortcutPath().c_str());
    ASSERT_EQ(GetFileAttributesW(DesktopShortcutPath().c_str()), INVALID_FILE_ATTRIBUTES);
  }
  std::wstring folder_;
};

TEST_F(DesktopShortcutTest, FileSitsOnTheUsersDesktop) {
  EXPECT_EQ(DesktopShortcutPath(), Desktop() + L"\\nivora.lnk");
}

TEST_F(DesktopShortcutTest, TargetWorkingFolderAndIconReadBack) {
  struct Case {
    const wchar_t* label;
    std::wstring target;
    std::wstring icon;
    std::wstring workingFolder;
  };
  // Only the target changes its slashes in that case. The working folder is expected to keep them
  // as given, since it is the target with its last part cut off.
  const std::wstring forward = SlashesToForward(folder_);
  const Case cases[] = {
      {L"backslashes", folder_ + L"\\Portal.exe", folder_ + L"\\Portal.exe", folder_},
      {L"forward slashes", forward + L"/Portal.exe", folder_ + L"\\Portal.exe", forward},
      {L"no icon", folder_ + L"\\Portal.exe", L"", folder_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ClearDesktopShortcut();
    ASSERT_TRUE(CreateDesktopShortcut(c.target, c.icon));
    testshortcut::Shortcut link = ReadShortcut(DesktopShortcutPath());
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ(link.workingFolder, c.workingFolder);
    EXPECT_EQ(link.arguments, L"");
    // Slashes are evened out before comparing, so the check holds whether the saved link keeps
    // forward slashes or converts them.
    EXPECT_EQ(SlashesToBackslashes(link.target), folder_ + L"\\Portal.exe");
    // The index is compared only when an icon was given; without one just the empty path is
    // required.
    if (c.icon.empty()) {
      EXPECT_EQ(link.iconPath, L"");
    } else {
      EXPECT_EQ(link.iconPath, c.icon);
      EXPECT_EQ(link.iconIndex, 0);
    }
  }
}

// With no separator in the target there is nothing to cut off, so the whole text "Portal.exe"
// becomes the working folder.
TEST_F(DesktopShortcutTest, TargetWithoutFolderIsItsOwnWorkingFolder) {
  ClearDesktopShortcut();
  ASSERT_TRUE(CreateDesktopShortcut(L"Portal.exe", L""));
  testshortcut::Shortcut link = ReadShortcut(DesktopShortcutPath());
  ASSERT_TRUE(link.loaded);
  EXPECT_EQ(link.workingFolder, L"Portal.exe");
}

TEST_F(DesktopShortcutTest, ProductShortcutPointsToTheLauncherAndCanBeRemoved) {
  InstallFacts facts;
  // The install folder is the only fact set here; target, working folder and icon are all expected
  // to follow from it.
  facts.installDir = folder_;
  ClearDesktopShortcut();
  CreateProductShortcut(facts);  // always true: the shortcut it saved tells
  testshortcut::Shortcut link = ReadShortcut(DesktopShortcutPath());
  ASSERT_TRUE(link.loaded);
  EXPECT_EQ(link.target, folder_ + L"\\Portal.exe");
  EXPECT_EQ(link.workingFolder, folder_);
  EXPECT_EQ(link.iconPath, folder_ + L"\\Portal.exe");

  EXPECT_TRUE(RemoveDesktopShortcut());
  EXPECT_EQ(GetFileAttributesW(DesktopShortcutPath().c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(RemoveDesktopShortcut());  // nothing left: still true
}

}  // namespace
}  // namespace nivora
