// Complete install attempts against the test server: the order of the requests, the
// messages the wizard receives, and the files, records and shortcut left behind.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "engine/service_messages.h"
#include "pipeline_fixture.h"
#include "system/desktop_shortcut.h"
#include "system/registry_records.h"
#include "system/shortcut_reader.h"

namespace nivora {
namespace {

using Names = std::vector<std::wstring>;
using Paths = std::vector<std::string>;

bool Contains(const Paths& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// Merges folders and files into one sorted list, so comparisons do not depend on the listing
// order. The folder must come without a trailing backslash: for C:\a, the path C:\a\b.txt is cut
// at 5 and gives b.txt.
Names EntriesOf(const std::wstring& folder) {
  std::vector<std::wstring> folders, files;
  ListFolder(folder, folders, files);
  Names names;
  for (const auto* list : {&folders, &files}) {
    for (const std::wstring& path : *list) names.push_back(path.substr(folder.size() + 1));
  }
  // Sorted by code unit, capitals before small letters: expected lists must put "Data" before
  // "devconfig.ini".
  std::sort(names.begin(), names.end());
  return names;
}

class InstallAttemptTest : public PipelineTest {};

TEST_F(InstallAttemptTest, CompleteInstallLeavesFilesRecordsAndShortcut) {
  LoadManifest(Product());
  Select(L"Dock");  // Fadeout stays unticked
  Names order;
  for (const ModuleRecord& m : service_->GetModules()) order.push_back(m.appPath);
  ASSERT_EQ(order, (Names{L"Browser", L"Launch", L"Main", L"WallPaper", L"Dock", L"Fadeout"}));

  Attempt attempt = RunAttempt();
  ASSERT_EQ(attempt.end, Attempt::End::Finished) << WideToUtf8(attempt.failedName);

  // List order; each package before its module's extra file and extra package.
  EXPECT_EQ(attempt.Gets(),
            (Paths{"packages/browser.7z", "packages/launch.7z", "packages/main.7z",
                   "cfg/portal_config.json", "packages/mainres.7z", "packages/wallpaper.7z",
                   "packages/defaultpaper.7z", "packages/dock.7z", "cfg/dock_config.json"}));

  // Downloads, then extractions in list order, then the end; no migration.
  const Names selected = {L"Browser", L"Launch", L"Main", L"WallPaper", L"Dock"};
  EXPECT_TRUE(attempt.Of(WM_UI_MIGRATION_PROGRESS).empty());
  std::vector<UiMessage> downloads = attempt.Of(WM_UI_DOWNLOAD_PROGRESS);
  std::vector<UiMessage> extractions = attempt.Of(WM_UI_EXTRACT_PROGRESS);
  ASSERT_FALSE(downloads.empty());
  ASSERT_EQ(extractions.size(), selected.size());
  EXPECT_EQ(attempt.messages.size(), downloads.size() + extractions.size() + 1);
  for (size_t i = 0; i < downloads.size(); ++i) {
    EXPECT_EQ(attempt.messages[i].message, static_cast<UINT>(WM_UI_DOWNLOAD_PROGRESS));
    EXPECT_EQ(attempt.messages[i].wParam, 1u);
  }
  int64_t selectedBytes = 0;
  for (const char* package : {"browser", "launch", "main", "wallpaper", "dock"}) {
    selectedBytes += FileSizeOf(ServedFile(std::string("packages/") + package + ".7z"));
  }
  const DownloadProgress& lastDownload = downloads.back().As<DownloadProgress>();
  EXPECT_EQ(lastDownload.name, L"Dock");
  EXPECT_EQ(lastDownload.total, selectedBytes);
  EXPECT_EQ(lastDownload.downloaded, selectedBytes);
  EXPECT_EQ(lastDownload.percent, 100);
  EXPECT_EQ(attempt.ExtractedNames(), selected);
  for (size_t i = 0; i < extractions.size(); ++i) {
    const ExtractProgress& p = extractions[i].As<ExtractProgress>();
    EXPECT_EQ(extractions[i].wParam, 1u);
    EXPECT_EQ(p.extracted, static_cast<int>(i + 1));
    EXPECT_EQ(p.selected, 5);
    EXPECT_EQ(p.percent, static_cast<int>((i + 1) * 20));
  }
  for (const ModuleRecord& m : service_->GetModules()) {
    EXPECT_EQ(m.extracted, m.appPath != L"Fadeout") << WideToUtf8(m.appPath);
  }

  // Program files; the unticked component is neither fetched nor unpacked.
  const std::wstring install = InstallDir();
  EXPECT_EQ(EntriesOf(install), (Names{L"Browser", L"Dock", L"Main", L"Portal.exe",
                                       L"Refresher.exe", L"WallPaper"}));
  EXPECT_EQ(TextOf(install + L"\\Main\\core.ini"), "[core] version=2.0.1\n");
  EXPECT_EQ(TextOf(install + L"\\Browser\\browser.ini"), "[browser] engine=90\n");
  EXPECT_EQ(FileSizeOf(install + L"\\Portal.exe"), 4000);
  EXPECT_EQ(FileSizeOf(install + L"\\WallPaper\\Viewer.exe"), 2500);
  EXPECT_EQ(TextOf(install + L"\\Dock\\dock.ini"), "[dock] edge=bottom\n");

  // Data folder: the manifest byte for byte, the empty "Data", the extra files and the
  // main resources.
  const std::wstring data = DataFolder();
  EXPECT_EQ(TextOf(data + L"\\widgets_config.nivo"), manifestText_);
  EXPECT_TRUE(IsFolder(data + L"\\Data"));
  EXPECT_TRUE(EntriesOf(data + L"\\Data").empty());
  EXPECT_EQ(TextOf(data + L"\\portal_config.json"), TextOf(ServedFile("cfg/portal_config.json")));
  EXPECT_EQ(TextOf(data + L"\\dock_config.json"), TextOf(ServedFile("cfg/dock_config.json")));
  EXPECT_EQ(TextOf(data + L"\\Skins\\default\\skin.ini"), "[skin] name=default\n");
  EXPECT_EQ(TextOf(ResourceDir() + L"\\default_paper\\theme.nivo"), "{\"theme\": \"default\"}\n");
  // Packages stay where they were downloaded to.
  EXPECT_EQ(FileSizeOf(ModuleOf(L"Main").packageFile),
            FileSizeOf(ServedFile("packages/main.7z")));

  // Records.
  const std::wstring launcher = install + L"\\Portal.exe";
  EXPECT_EQ(RecordText(HKEY_LOCAL_MACHINE, kUninstallEntryKey, L"DisplayVersion"), L"2.0.1");
  EXPECT_EQ(RecordText(HKEY_LOCAL_MACHINE, kUninstallEntryKey, L"InstallLocation"), install + L"\\");
  EXPECT_EQ(RecordText(HKEY_LOCAL_MACHINE, kUninstallEntryKey, L"ResLocation"),
            ResourceDir() + L"\\");
  EXPECT_EQ(RecordText(HKEY_LOCAL_MACHINE, kUninstallEntryKey, L"DisplayIcon"), launcher);
  EXPECT_EQ(RecordText(HKEY_CURRENT_USER, kProductKey, L"installDir"), install);
  EXPECT_EQ(RecordText(HKEY_CURRENT_USER, kProductKey, L"installBiZhiDir"), ResourceDir());
  EXPECT_EQ(RecordText(HKEY_CURRENT_USER, kProductKey, L"ProductVersion"), L"2.0.1");
  EXPECT_EQ(RecordText(HKEY_CURRENT_USER, kProductKey, L"NivoraAppData"), data);
  // Quoted: the install folder has a blank.
  EXPECT_EQ(RecordText(HKEY_CURRENT_USER, kRunKey, kRunValueName), L"\"" + launcher + L"\"");

  // The desktop shortcut to the launcher.
  CoInitialize(nullptr);
  testshortcut::Shortcut shortcut = testshortcut::ReadShortcut(DesktopShortcutPath());
  EXPECT_TRUE(shortcut.loaded);
  EXPECT_EQ(shortcut.target, launcher);
}

// The two extra packages depend on what the product's folders already hold.
struct ExtraPackageCase {
  // Also used as the last part of the test's name, so it is restricted to letters, digits and
  // underscores: GoogleTest accepts no blanks there.
  const char* what;
  bool settingsFile;  // "settings.ini" in the data folder
  bool theme;         // a subfolder of the resource folder holding "theme.nivo"
  // Expected result: the main resources are fetched and unpacked when the data folder has no
  // settings.ini.
  bool mainResources;
  // Expected result: the default wallpaper is fetched and unpacked when the resource folder holds
  // no theme.
  bool defaultWallpaper;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failure prints the raw bytes of the struct.
void PrintTo(const ExtraPackageCase& c, std::ostream* os) { *os << c.what; }

class ExtraPackageTest : public PipelineTest,
                         public ::testing::WithParamInterface<ExtraPackageCase> {};

TEST_P(ExtraPackageTest, FetchedOnlyWhenTheFoldersLackThem) {
  const ExtraPackageCase& c = GetParam();
  // The folders are prepared before the attempt, whose choice of extra packages depends on them.
  if (c.settingsFile) {
    ASSERT_TRUE(WriteFileBytes(DataFolder() + L"\\settings.ini", BytesOf("[s]")));
  }
  if (c.theme) {
    ASSERT_TRUE(WriteFileBytes(ResourceDir() + L"\\mine\\theme.nivo", BytesOf("{}")));
  }
  LoadManifest(Product());
  Attempt attempt = RunAttempt();
  ASSERT_EQ(attempt.end, Attempt::End::Finished);

  // Request and unpacked folder are checked as a pair: a package fetched but not unpacked, or the
  // other way round, fails.
  EXPECT_EQ(Contains(attempt.Gets(), "packages/mainres.7z"), c.mainResources);
  EXPECT_EQ(Exists(DataFolder() + L"\\Skins"), c.mainResources);
  EXPECT_EQ(Contains(attempt.Gets(), "packages/defaultpaper.7z"), c.defaultWallpaper);
  EXPECT_EQ(Exists(ResourceDir() + L"\\default_paper"), c.defaultWallpaper);
  // The rest of the installation is the same.
  EXPECT_TRUE(Exists(InstallDir() + L"\\Main\\core.ini"));
  EXPECT_TRUE(Exists(InstallDir() + L"\\WallPaper\\wallpaper.ini"));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ExtraPackageTest,
    ::testing::Values(ExtraPackageCase{"neither", false, false, true, true},
                      ExtraPackageCase{"settings_file", true, false, false, true},
                      ExtraPackageCase{"theme", false, true, true, false}),
    [](const ::testing::TestParamInfo<ExtraPackageCase>& info) { return info.param.what; });

// Extra files land in the data folder under the last name of their address; a later
// module's file replaces an earlier one's, and a name that could leave the data folder
// is skipped without fetching it.
TEST_F(InstallAttemptTest, ExtraFilesLandInTheDataFolderUnderTheirLastName) {
  struct Extra {
    const char* appPath;
    std::string address;  // below /install/
  };
  // Of these nine addresses three are fetched. The last name begins after the last slash or
  // backslash. The six others end in a dot name, a mix of dots and blanks, a name with a colon (an
  // NTFS stream), a reserved device name or nothing.
  const Extra extras[] = {
      {"First", "cfg/a/settings.json"},
      {"Second", "cfg/b/settings.json"},  // same name: replaces the first
      {"Backslashes", "cfg/evil\\..\\..\\escape.json"},  // lands as escape.json
      {"Parent", "cfg/up/.."},
      {"Current", "cfg/up/."},
      {"Blanks", "cfg/. ."},
      {"Stream", "cfg/x:stream.json"},
      {"Device", "cfg/NUL.json"},
      {"Empty", "cfg/"},
  };
  Json::Value manifest(Json::arrayValue);
  int id = 1;
  for (const Extra& e : extras) {
    Json::Value c = Component(std::to_string(id++), e.appPath, "alpha");
    c["configUrl"] = Address(e.address);
    manifest.append(c);
  }
  LoadManifest(manifest);
  // Unticked components are not fetched, which would look the same as a skipped name, so each one
  // must be ticked here.
  for (const Extra& e : extras) Select(Utf8ToWide(e.appPath));

  Attempt attempt = RunAttempt();
  // Skipping a name is not a failure: the attempt still finishes.
  ASSERT_EQ(attempt.end, Attempt::End::Finished) << WideToUtf8(attempt.failedName);

  Paths fetched;
  for (const std::string& path : attempt.Gets()) {
    // Drops the package requests, so that the list holds extra files alone.
    if (path.compare(0, 4, "cfg/") == 0) fetched.push_back(path);
  }
  EXPECT_EQ(fetched, (Paths{"cfg/a/settings.json", "cfg/b/settings.json",
                            "cfg/evil\\..\\..\\escape.json"}));
  EXPECT_EQ(EntriesOf(DataFolder()), (Names{L"Data", L"devconfig.ini", L"escape.json",
                                            L"settings.json", L"widgets_config.nivo"}));
  // Both settings.json files were fetched; the text shows that the later module's copy is the one
  // that stays.
  EXPECT_EQ(TextOf(DataFolder() + L"\\settings.json"), "from b\n");
  EXPECT_EQ(TextOf(DataFolder() + L"\\escape.json"), "escaped?\n");
  // Joined to the data folder as it stands, evil\..\..\escape.json would climb one level above it.
  EXPECT_FALSE(Exists(Path(L"escape.json")));
  // The whole test folder is listed, so a file landing beside the three expected folders fails as
  // well.
  EXPECT_EQ(EntriesOf(folder_), (Names{L"Program Files", L"data", L"wallpapers"}));
}

}  // namespace
}  // namespace nivora
