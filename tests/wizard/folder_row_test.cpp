// The folder rows: the pickers with their leaf-folder rule, the checks with their warnings,
// and the licence tick that, with the install folder check, decides the install button.
#include <gtest/gtest.h>

#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "support/prerequisite.h"
#include "support/test_env.h"
#include "test_manifest.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

using FolderRowTest = WizardTest;

// A drive letter mapped to a folder of the test's own for the test's lifetime.
std::unique_ptr<testdrives::ScopedDrive> MapDrive(wchar_t preferred, const std::wstring& unixFolder,
                                                  UINT type = DRIVE_REMOTE) {
  // The preferred letter is a wish: another one is taken when it is in use, so callers build their
  // paths from Root() instead of a fixed letter.
  wchar_t letter = preferred;
  // Bit 0 stands for A, so P is tested with bit 15. The mount manager is asked too, as it may hold
  // a record for a letter that is missing from the mask.
  if (GetLogicalDrives() & (1u << (letter - L'A')) || testdrives::QueryDrive(letter).exists) {
    letter = testdrives::UnusedDriveLetter();
  }
  if (letter == 0) return nullptr;
  auto drive = std::make_unique<testdrives::ScopedDrive>(letter, type, nivora::WideToUtf8(unixFolder));
  // On failure the ScopedDrive is destroyed here, and callers have a single null to test for.
  return drive->ok() ? std::move(drive) : nullptr;
}

// A drive letter for a folder the picker can select (see ModalAnswerer::ThenPick): an
// empty folder "name" of the test's scratch folder.
std::unique_ptr<testdrives::ScopedDrive> PickableDrive(const std::wstring& name) {
  // Two tests ask for the name "usable", and picking it leaves a Nivora folder inside. Without the
  // deletion the second would not start with an empty folder.
  nivora::DeletePath(testenv::ScratchFolder() + L"\\" + name);
  if (!nivora::CreateFolderTree(testenv::ScratchFolder() + L"\\" + name)) return nullptr;
  // The same folder under its Unix name, which the drive mapping needs; the calls above use its
  // Windows name.
  return MapDrive(L'P', testenv::Var(L"NIVORA_TEST_SCRATCH") + L"/" + name);
}

// One round of the picker: the folder chosen in the dialog, and the one the row must show
// afterwards.
struct Pick {
  std::wstring picked;
  std::wstring expected;
  bool created;  // the expected folder was made by the wizard
};

// The controls of one row, so that the same checks serve the install folder and the resource
// folder.
struct FolderRow {
  const wchar_t* pickButton;
  const wchar_t* onwardButton;
  bool install;  // the install folder row, else the resource folder row
};

class FolderPickTest : public FolderRowTest {
 protected:
  // Picks each folder in the row's dialog and checks what the row then shows.
  void ExpectPicks(const FolderRow& row, const std::vector<Pick>& picks) {
    // The picks run in order on the same drives, so folders made by an earlier pick are there for
    // the later ones.
    for (const Pick& pick : picks) {
      SCOPED_TRACE(pick.picked);
      // A folder the wizard is to make must be absent before the pick, and one it is to reuse must
      // be present. Otherwise the existence check after the click would prove nothing.
      EXPECT_NE(nivora::IsFolder(pick.expected), pick.created);
      // The answer is queued before the click, because the click opens a modal dialog that has to
      // be answered while it is up.
      answerer_->ThenPick(pick.picked);
      ASSERT_TRUE(Click(row.pickButton));
      // Tells a dialog that could not be driven from a wizard that applied the wrong leaf rule.
      ASSERT_TRUE(answerer_->FailedPicks().empty()) << "the dialog did not select the folder";
      EXPECT_EQ(row.install ? InstallFolderBox() : ResourceFolderBox(), pick.expected);
      EXPECT_TRUE(nivora::IsFolder(pick.expected));
      EXPECT_TRUE(Enabled(row.onwardButton));
    }
  }
};

TEST_F(FolderPickTest, PickedFoldersGetTheirLeafFolder) {
  const std::wstring unixScratch = testenv::Var(L"NIVORA_TEST_SCRATCH");
  ASSERT_FALSE(unixScratch.empty());
  const std::wstring driveD = testenv::ScratchFolder() + L"\\drive_d";
  const std::wstring driveE = testenv::ScratchFolder() + L"\\drive_e";
  // Folders left by an earlier run would already contain the leaf folders that the picks expect
  // the wizard to create.
  nivora::DeletePath(driveD);
  nivora::DeletePath(driveE);
  // Wine's file names are case-insensitive: "nivora" and "Nivora" live in different parents.
  ASSERT_TRUE(nivora::CreateFolderTree(driveD + L"\\Games"));
  ASSERT_TRUE(nivora::CreateFolderTree(driveD + L"\\Apps\\Nivora"));
  ASSERT_TRUE(nivora::CreateFolderTree(driveD + L"\\Tools\\nivora"));
  ASSERT_TRUE(nivora::CreateFolderTree(driveE));
  ServeManifest(TestManifest());
  StartWizard();
  ASSERT_TRUE(WaitForModulePage());
  // The letters are mapped once the module page is up, so the wizard starts without them.
  auto d = MapDrive(L'D', unixScratch + L"/drive_d");
  auto e = MapDrive(L'E', unixScratch + L"/drive_e");
  ASSERT_TRUE(d && e);
  const std::wstring D = d->Root();
  const std::wstring E = e->Root();

  ASSERT_TRUE(Click(L"customize"));
  EXPECT_EQ(ConfigPage(), 1);
  const FolderRow installRow{L"select_dir_button", L"btn_next_to_choose_res_directory", true};
  ExpectPicks(installRow, {
                              {D + L"Games", D + L"Games\\Nivora", true},
                              {D + L"Apps\\Nivora", D + L"Apps\\Nivora", false},
                              {D + L"Tools\\nivora", D + L"Tools\\nivora\\Nivora", true},
                              {E, E + L"Nivora", true},
                          });
  EXPECT_FALSE(Visible(L"text_choose_install_directory_warning"));
  Screenshot(L"page1_install_folder_row");

  // The box still holds the last pick, E:\Nivora, so any change by the cancelled dialog would
  // show.
  answerer_->Then(Answer::kCancel);
  ASSERT_TRUE(Click(L"select_dir_button"));
  EXPECT_EQ(InstallFolderBox(), E + L"Nivora") << "a cancelled picker changes nothing";

  ASSERT_TRUE(Click(L"reback_tab11"));
  EXPECT_EQ(ConfigPage(), 0);
  ASSERT_TRUE(Click(L"btn_next_to_choose_res_directory"));
  const FolderRow resourceRow{L"select_bizhidir_button", L"next1", false};
  // Both parents already hold a Nivora folder from the install row. The resource row has a leaf
  // name of its own, so its folders are still new.
  ExpectPicks(resourceRow, {
                               {D + L"Games", D + L"Games\\NivoraResource", true},
                               {E, E + L"NivoraResource", true},
                           });
  // Four install picks, one cancelled dialog and two resource picks make seven.
  EXPECT_EQ(answerer_->FolderDialogs(), 7);
  EXPECT_EQ(answerer_->Unexpected(), 0);
}

// The button needs both on purpose: were the last event alone to decide, choosing a usable
// folder after clearing the tick would enable it and pass over the licence.
TEST_F(FolderRowTest, AUsableFolderDoesNotEnableTheInstallButtonWithoutTheTickSoTheLicenceCannotBeBypassed) {
  ServeManifest(TestManifest());
  StartWizard();
  ASSERT_TRUE(WaitForModulePage());
  // The tick is set at the start, so the first click on check_read_info below clears it.
  ASSERT_TRUE(Enabled(L"btn_next_to_choose_res_directory"));

  ASSERT_TRUE(Click(L"check_read_info"));
  EXPECT_FALSE(Enabled(L"btn_next_to_choose_res_directory"));
  Screenshot(L"page1_licence_unticked");
  // Click succeeds on the disabled button as well, so the page check that follows is what shows
  // that nothing happened.
  ASSERT_TRUE(Click(L"btn_next_to_choose_res_directory"));
  EXPECT_EQ(Page(), nivora::kPageModules) << "a disabled button leads nowhere";

  ASSERT_TRUE(Click(L"customize"));
  auto usable = PickableDrive(L"usable");
  ASSERT_TRUE(usable);
  answerer_->ThenPick(usable->Root());
  ASSERT_TRUE(Click(L"select_dir_button"));
  ASSERT_TRUE(answerer_->FailedPicks().empty()) << "the dialog did not select the folder";
  EXPECT_EQ(InstallFolderBox(), usable->Root() + L"Nivora");
  EXPECT_FALSE(Enabled(L"btn_next_to_choose_res_directory")) << "a usable folder is not the tick";

  ASSERT_TRUE(Click(L"reback_tab11"));
  ASSERT_TRUE(Click(L"check_read_info"));
  // Tick and usable folder now hold together, which enables the button. Clearing the tick once
  // more shows that the good folder does not keep it enabled.
  EXPECT_TRUE(Enabled(L"btn_next_to_choose_res_directory"));
  ASSERT_TRUE(Click(L"check_read_info"));
  EXPECT_FALSE(Enabled(L"btn_next_to_choose_res_directory"));
}

TEST_F(FolderRowTest, EarlierInstallationInAFolderWeMustNotOwnIsNotProposed) {
  wchar_t windows[MAX_PATH] = {};
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  // The Windows folder itself and a folder below it, since a check for the exact path alone would
  // let the second through.
  const std::wstring cases[] = {windows, std::wstring(windows) + L"\\system32"};
  for (const std::wstring& folder : cases) {
    SCOPED_TRACE(nivora::WideToUtf8(folder));
    records_->SetUninstallValue(L"DisplayVersion", L"2.0.1");
    records_->SetUninstallValue(L"InstallLocation", folder);
    ServeManifest(TestManifest());
    StartWizard();
    ASSERT_TRUE(WaitForModulePage());
    // The earlier installation is still recognised; just its folder is passed over, and both boxes
    // fall back to the defaults.
    EXPECT_TRUE(service_->IsPreviousFound());
    EXPECT_EQ(InstallFolderBox(), DefaultInstallFolder());
    EXPECT_EQ(ResourceFolderBox(), DefaultResourceFolderPath());
    // The next round starts another wizard in the same fixture, so this window has to go first.
    dlg_->DestroyWindow();
  }
}

TEST_F(FolderRowTest, AutostartTickGoesToTheService) {
  ServeManifest(TestManifest());
  StartWizard();
  ASSERT_TRUE(WaitForModulePage());
  // Autostart is on from the start. The two clicks switch it off and on again, so both directions
  // reach the service.
  EXPECT_TRUE(service_->IsAutoStart());
  ASSERT_TRUE(Click(L"check_first_boot"));
  EXPECT_FALSE(service_->IsAutoStart());
  ASSERT_TRUE(Click(L"check_first_boot"));
  EXPECT_TRUE(service_->IsAutoStart());
}

// Runs its tests on the small mounted file system, and skips them when that could not be set up.
class SmallDriveTest : public FolderRowTest {
 protected:
  void SetUp() override {
    FolderRowTest::SetUp();
    const std::wstring drives = testenv::ScratchFolder() + L"\\drives";
    // The file "unavailable" carries the reason why there are no drives. Text in it skips the
    // test, while a missing "small" folder without such a reason is a failure, so a forgotten
    // preparation does not pass unnoticed.
    nivora::Bytes reason = nivora::ReadFileBytes(drives + L"\\unavailable");
    if (!reason.empty()) SKIP_WITHOUT_PREREQUISITE("no small drive: " << std::string(reason.begin(), reason.end()));
    ASSERT_TRUE(nivora::IsFolder(drives + L"\\small")) << "the PREPARE step did not run";
  }
};

// An earlier installation on a 1 MiB drive: both proposals fail the space test.
TEST_F(SmallDriveTest, TooSmallDriveOpensTheFolderRowWithTheNeededSize) {
  // The type is given because MapDrive would otherwise report a network drive.
  auto small = MapDrive(L'S', testenv::Var(L"NIVORA_TEST_SCRATCH") + L"/drives/small", DRIVE_FIXED);
  ASSERT_TRUE(small);
  const std::wstring program = small->Root() + L"Nivora";
  const std::wstring resources = small->Root() + L"NivoraResource";
  ASSERT_TRUE(nivora::CreateFolderTree(program));
  ASSERT_TRUE(nivora::CreateFolderTree(resources));
  records_->SetUninstallValue(L"DisplayVersion", L"2.0.1");
  records_->SetUninstallValue(L"InstallLocation", program);
  records_->SetProductValue(L"installBiZhiDir", resources);
  ManifestChoices choices;
  // 5 * 1024 * 1024 bytes cannot fit on a 1 MiB drive, and they appear in the warning as 5.00MB.
  choices.mainUnzipSize = 5 * 1024 * 1024;
  ServeManifest(TestManifest(choices));
  StartWizard();
  ASSERT_TRUE(WaitForModulePage());
  ASSERT_TRUE(service_->IsPreviousFound());
  // The earlier folder is proposed even though it fails the space test, so the user sees which
  // folder the warning is about.
  EXPECT_EQ(InstallFolderBox(), program);

  EXPECT_EQ(ConfigPage(), 1) << "the folder row opens by itself";
  EXPECT_TRUE(Visible(L"icon_choose_install_directory_warning"));
  EXPECT_TRUE(Visible(L"text_choose_install_directory_warning"));
  EXPECT_EQ(TextOf(L"text_choose_install_directory_warning"), L"空间不足，至少需要5.00MB！");
  EXPECT_FALSE(Enabled(L"btn_next_to_choose_res_directory"));
  Screenshot(L"page1_small_drive_warning");
  // The tick does not pass over the failed check.
  ASSERT_TRUE(Click(L"reback_tab11"));
  // Two clicks clear the tick and set it again. The button is judged anew with the licence
  // accepted, and the folder alone keeps it disabled.
  ASSERT_TRUE(Click(L"check_read_info"));
  ASSERT_TRUE(Click(L"check_read_info"));
  EXPECT_FALSE(Enabled(L"btn_next_to_choose_res_directory"));
  ASSERT_TRUE(Click(L"customize"));

  EXPECT_TRUE(Visible(L"text_choose_res_directory_warning"));
  // The resource folder has a need of its own, 1.00GB, apart from the 5 MiB set for the program.
  EXPECT_EQ(TextOf(L"text_choose_res_directory_warning"), L"空间不足，至少需要1.00GB！");
  EXPECT_FALSE(Enabled(L"next1"));

  // A usable folder clears the warning and lets the user on.
  auto usable = PickableDrive(L"usable");
  ASSERT_TRUE(usable);
  // The new folder is for the program; the resource folder stays on the small drive.
  answerer_->ThenPick(usable->Root());
  ASSERT_TRUE(Click(L"select_dir_button"));
  ASSERT_TRUE(answerer_->FailedPicks().empty()) << "the dialog did not select the folder";
  EXPECT_FALSE(Visible(L"text_choose_install_directory_warning"));
  // The text is emptied as well as hidden, so no old size is left in the control.
  EXPECT_EQ(TextOf(L"text_choose_install_directory_warning"), L"");
  EXPECT_TRUE(Enabled(L"btn_next_to_choose_res_directory"));
  ASSERT_TRUE(Click(L"reback_tab11"));
  // The install row now lets the user on, but the resource page still holds the folder that is too
  // small, so its own button must stop the next step.
  ASSERT_TRUE(Click(L"btn_next_to_choose_res_directory"));
  Screenshot(L"page2_small_drive_warning");
  ASSERT_TRUE(Click(L"next1"));
  EXPECT_EQ(Page(), nivora::kPageResourceFolder) << "a disabled next button leads nowhere";
}

}  // namespace
}  // namespace wizardtest
