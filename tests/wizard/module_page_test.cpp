// The module page: folder proposals with and without an earlier installation, and the
// module list whose ticks are the service's selection.
#include <gtest/gtest.h>

#include "common/files.h"
#include "support/test_env.h"
#include "test_manifest.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

using namespace SOUI;

using ModulePageTest = WizardTest;

// Matches appPath exactly and gives null when no module has it. The tests use the result without a
// check, so they ask only for modules that TestManifest lists.
const nivora::ModuleRecord* Module(const nivora::InstallService& service, const wchar_t* appPath) {
  for (const nivora::ModuleRecord& module : service.GetModules()) {
    if (module.appPath == appPath) return &module;
  }
  return nullptr;
}

// No record of an installation is written, so the wizard has to fall back on its default folders.
// SetUp deleted both, so finding them on disk afterwards proves that the wizard created them.
TEST_F(ModulePageTest, DefaultFoldersAreCreatedWithoutAnEarlierInstallation) {
  ServeManifest(TestManifest());
  StartWizard();
  ASSERT_TRUE(WaitForModulePage());
  Screenshot(L"page1_modules");

  EXPECT_EQ(TextOf(L"btn_next_to_choose_res_directory"), L"立刻安装");
  EXPECT_EQ(InstallFolderBox(), DefaultInstallFolder());
  EXPECT_EQ(ResourceFolderBox(), DefaultResourceFolderPath());
  EXPECT_TRUE(nivora::IsFolder(DefaultInstallFolder()));
  EXPECT_TRUE(nivora::IsFolder(DefaultResourceFolderPath()));
  EXPECT_TRUE(Enabled(L"btn_next_to_choose_res_directory"));
  EXPECT_TRUE(Enabled(L"next1"));
  EXPECT_FALSE(Visible(L"text_choose_install_directory_warning"));
  EXPECT_FALSE(Visible(L"icon_choose_install_directory_warning"));
  EXPECT_FALSE(Visible(L"text_choose_res_directory_warning"));
  EXPECT_EQ(ConfigPage(), 0);
  // The version comes from the manifest: "widgetver" of Main is 2.0.2, and the page puts a "v" in
  // front.
  EXPECT_EQ(TextOf(L"text_main_version"), L"v2.0.2");

  // Click waits for a sliding page to stop, so the way back can follow directly on the way there.
  ASSERT_TRUE(Click(L"btn_next_to_choose_res_directory"));
  EXPECT_EQ(Page(), nivora::kPageResourceFolder);
  Screenshot(L"page2_resource_folder");
  ASSERT_TRUE(Click(L"btn_back"));
  EXPECT_EQ(Page(), nivora::kPageModules);
}

// The two kinds of record that an earlier installation may have left behind; name becomes the
// test's suffix.
struct EarlierCase {
  const char* name;
  bool legacy;
};

class EarlierInstallationTest : public WizardTest, public ::testing::WithParamInterface<EarlierCase> {};

// The earlier installation's folders exist; the wizard proposes them and makes no default.
TEST_P(EarlierInstallationTest, ProposesItsFoldersAndCreatesNothing) {
  // Both cases share this folder, so it is emptied first and neither sees what the other left.
  const std::wstring root = testenv::ScratchFolder() + L"\\earlier";
  nivora::DeletePath(root);
  const std::wstring program = root + L"\\program";
  const std::wstring resources = root + L"\\wallpapers";
  ASSERT_TRUE(nivora::CreateFolderTree(program + L"\\Dock"));
  ASSERT_TRUE(nivora::CreateFolderTree(resources));
  if (GetParam().legacy) {
    records_->SetUninstallValue(L"DisplayVersion", L"1.9.3");
    records_->SetUninstallValue(L"UninstallString", program + L"\\uninst.exe");
  } else {
    records_->SetUninstallValue(L"DisplayVersion", L"2.0.1");
    records_->SetUninstallValue(L"InstallLocation", program + L"\\");
  }
  records_->SetProductValue(L"installBiZhiDir", resources + L"\\");
  ServeManifest(TestManifest());
  StartWizard();
  ASSERT_TRUE(WaitForModulePage());
  Screenshot(std::wstring(L"page1_modules_upgrade_") + (GetParam().legacy ? L"legacy" : L"previous"));

  EXPECT_EQ(TextOf(L"btn_next_to_choose_res_directory"), L"立即升级");
  EXPECT_EQ(InstallFolderBox(), program);
  EXPECT_EQ(ResourceFolderBox(), resources);
  // SetUp removed the default folders, so their absence here shows that the wizard made none.
  EXPECT_FALSE(nivora::IsFolder(DefaultInstallFolder()));
  EXPECT_FALSE(nivora::IsFolder(DefaultResourceFolderPath()));
  EXPECT_TRUE(Enabled(L"btn_next_to_choose_res_directory"));
}

INSTANTIATE_TEST_SUITE_P(Generations, EarlierInstallationTest,
                         ::testing::Values(EarlierCase{"Legacy", true}, EarlierCase{"Previous", false}),
                         [](const ::testing::TestParamInfo<EarlierCase>& info) {
                           // GoogleTest appends this to the test name, which therefore ends in
                           // "/Legacy" or "/Previous" instead of an index.
                           return std::string(info.param.name);
                         });

// One earlier folder points where the guard refuses (a system folder), the other is
// sound: only the refused one gives way to its default, the sound one stays proposed,
// and the other default is not made (only the check of the proposed folder writes).
struct RefusedCase {
  const char* name;
  bool legacy;
  bool installRefused;
};

class RefusedEarlierFolderTest : public WizardTest,
                                 public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedEarlierFolderTest, OnlyTheRefusedFolderIsReplaced) {
  const RefusedCase& c = GetParam();
  const std::wstring root = testenv::ScratchFolder() + L"\\earlier";
  nivora::DeletePath(root);
  wchar_t windows[MAX_PATH] = {};
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  const std::wstring program = c.installRefused ? std::wstring(windows) : root + L"\\program";
  const std::wstring resources =
      c.installRefused ? root + L"\\wallpapers" : std::wstring(windows) + L"\\system32";
  ASSERT_TRUE(nivora::CreateFolderTree(c.installRefused ? resources : program + L"\\Dock"));
  if (c.legacy) {
    records_->SetUninstallValue(L"DisplayVersion", L"1.9.3");
    records_->SetUninstallValue(L"UninstallString", program + L"\\uninst.exe");
  } else {
    records_->SetUninstallValue(L"DisplayVersion", L"2.0.1");
    records_->SetUninstallValue(L"InstallLocation", program);
  }
  records_->SetProductValue(L"installBiZhiDir", resources);
  ServeManifest(TestManifest());
  StartWizard();
  ASSERT_TRUE(WaitForModulePage());
  ASSERT_TRUE(c.legacy ? service_->IsLegacyFound() : service_->IsPreviousFound());

  if (c.installRefused) {
    EXPECT_EQ(InstallFolderBox(), DefaultInstallFolder());
    EXPECT_EQ(ResourceFolderBox(), resources);
    EXPECT_FALSE(nivora::IsFolder(DefaultResourceFolderPath()));
  } else {
    EXPECT_EQ(InstallFolderBox(), program);
    EXPECT_EQ(ResourceFolderBox(), DefaultResourceFolderPath());
    EXPECT_FALSE(nivora::IsFolder(DefaultInstallFolder()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RefusedEarlierFolderTest,
    ::testing::Values(RefusedCase{"LegacyInstallFolder", true, true},
                      RefusedCase{"PreviousInstallFolder", false, true},
                      RefusedCase{"LegacyResourceFolder", true, false},
                      RefusedCase{"PreviousResourceFolder", false, false}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A copy of what one list item shows, so that looks taken before and after a click can be
// compared. The initial values are also what LookOf returns for an item it cannot find.
struct ItemLook {
  std::wstring name;
  std::wstring description;
  std::wstring tip;
  bool ticked = false;
  bool hasPicture = false;
  std::wstring background;
  int height = 0;
};

// Reads the item's elements as they are now, so it has to be called again after each click. A
// missing list or item gives an empty look, which fails the comparisons on name and height.
ItemLook LookOf(nivora::CMainDlg& dlg, int position) {
  ItemLook look;
  auto* list = dlg.FindChildByName2<SListView>(L"download_listview");
  SItemPanel* item = list != nullptr ? list->GetItemPanel(position) : nullptr;
  if (item == nullptr) return look;
  look.name = item->FindChildByName(L"text_module_name")->GetWindowText();
  look.description = item->FindChildByName(L"text_description_name")->GetWindowText();
  look.tip = item->FindChildByName(L"text_description_name")->GetToolTipText();
  look.ticked = item->FindChildByName(L"checkbox")->IsChecked();
  auto* image = item->FindChildByName2<SImageWnd>(L"net_img");
  // Counts as a picture only when an image is loaded and is 60 pixels wide; an element without an
  // image does not pass.
  look.hasPicture = image != nullptr && image->GetImage() != nullptr && image->GetImage()->Width() == 60;
  look.background = item->GetNcSkin() != nullptr ? item->GetNcSkin()->GetName() : L"";
  look.height = item->GetWindowRect().Height();
  return look;
}

TEST_F(ModulePageTest, ListShowsTheVisibleModulesAndWritesTicksIntoTheService) {
  ServeManifest(TestManifest());
  StartWizard();
  ASSERT_TRUE(WaitForModulePage());
  auto* list = dlg_->FindChildByName2<SListView>(L"download_listview");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->GetAdapter(), nullptr);
  // The manifest describes five modules, Main with Browser and Launch, WallPaper and Dock; without
  // the three hidden ones 2 remain.
  EXPECT_EQ(list->GetAdapter()->getCount(), 2) << "Main, Browser and Launch are hidden";

  // Items follow the manifest's order: WallPaper is at position 0, Dock at 1.
  ItemLook wallPaper = LookOf(*dlg_, 0);
  EXPECT_EQ(wallPaper.name, L"动态壁纸");
  EXPECT_EQ(wallPaper.description, L"海量动态壁纸，每天更新的高清资源，一键设为桌面");
  EXPECT_EQ(wallPaper.tip, wallPaper.description);
  EXPECT_TRUE(wallPaper.ticked) << "the service preselects WallPaper";
  EXPECT_TRUE(wallPaper.hasPicture);
  EXPECT_EQ(wallPaper.background, L"png_module_bk_selected_png");
  EXPECT_EQ(wallPaper.height, 70);
  ItemLook dock = LookOf(*dlg_, 1);
  EXPECT_EQ(dock.name, L"停靠栏");
  EXPECT_FALSE(dock.ticked);
  EXPECT_EQ(dock.background, L"png_module_bk_png");
  EXPECT_EQ(dock.height, 70);

  // Dock's "unzipSize" is 3000, so ticking it must raise the required space by exactly that
  // amount, whatever the modules already selected need.
  const int64_t before = service_->GetRequiredSpace();
  ASSERT_TRUE(ClickItem(1));
  // Lets the window handle its pending messages before the item's look is read again.
  PumpFor(50);
  EXPECT_TRUE(Module(*service_, L"Dock")->selected);
  EXPECT_TRUE(LookOf(*dlg_, 1).ticked);
  EXPECT_EQ(LookOf(*dlg_, 1).background, L"png_module_bk_selected_png");
  EXPECT_EQ(service_->GetRequiredSpace(), before + 3000);
  Screenshot(L"page1_modules_ticked");

  // Position 0 was preselected, so this click covers the opposite direction: the tick and the
  // selected background go away.
  ASSERT_TRUE(ClickItem(0));
  PumpFor(50);
  EXPECT_FALSE(Module(*service_, L"WallPaper")->selected);
  EXPECT_FALSE(LookOf(*dlg_, 0).ticked);
  EXPECT_EQ(LookOf(*dlg_, 0).background, L"png_module_bk_png");
  EXPECT_TRUE(Module(*service_, L"Dock")->selected) << "the other item keeps its tick";
  EXPECT_TRUE(LookOf(*dlg_, 1).ticked);
}

// The recorded program folder already contains a Dock folder, and the test expects the service to
// lock that module as selected.
TEST_F(ModulePageTest, LockedModuleIgnoresClicks) {
  const std::wstring program = testenv::ScratchFolder() + L"\\locked\\program";
  nivora::DeletePath(program);
  ASSERT_TRUE(nivora::CreateFolderTree(program + L"\\Dock"));
  records_->SetUninstallValue(L"DisplayVersion", L"2.0.1");
  records_->SetUninstallValue(L"InstallLocation", program);
  ServeManifest(TestManifest());
  StartWizard();
  ASSERT_TRUE(WaitForModulePage());
  // Without the lock the clicks below would only exercise an ordinary item, so the test stops
  // here.
  ASSERT_TRUE(Module(*service_, L"Dock")->locked);
  // The item is ticked before the click, so a click that got through would show as a lost tick.
  EXPECT_TRUE(LookOf(*dlg_, 1).ticked);
  ASSERT_TRUE(ClickItem(1));
  PumpFor(50);
  EXPECT_TRUE(Module(*service_, L"Dock")->selected);
  EXPECT_TRUE(LookOf(*dlg_, 1).ticked);
}

}  // namespace
}  // namespace wizardtest
