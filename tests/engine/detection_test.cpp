// Detection of an earlier installation from the real (Wine) registry and folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "build_settings.h"
#include "engine/install_service.h"
#include "engine/service_messages.h"
#include "engine_test_fixture.h"

namespace nivora {
namespace {

using Names = std::vector<std::wstring>;

// Detection reads the uninstall entry and also lists the folder named there, so these tests need
// real subfolders on disk beside the registry values.
class DetectionTest : public EngineTest {
 protected:
  // A current-generation program folder holding these subfolders.
  std::wstring MakeProgramFolder(const Names& subfolders) {
    std::wstring program = Path(L"Program Files\\Nivora");
    for (const std::wstring& name : subfolders) {
      EXPECT_TRUE(CreateFolderTree(program + L"\\" + name));
    }
    // For an empty list the loop creates nothing, so the program folder itself is made here. After
    // a longer list it exists already, and the call must still succeed.
    EXPECT_TRUE(CreateFolderTree(program));
    return program;
  }
};

// One DisplayVersion text and the generation it must lead to. The two flags are never both true in
// the table; both false means that the entry is ignored.
struct VersionCase {
  const wchar_t* displayVersion;
  bool legacy;
  bool previous;
};

// EngineTest is a plain fixture without parameters, so the parameter interface is mixed in here
// rather than in the base.
class DisplayVersionTest : public DetectionTest,
                           public ::testing::WithParamInterface<VersionCase> {};

// Folder, InstallLocation and UninstallString are the same in every case, so the version text
// alone decides. A major number of 1 gives the legacy generation, and 2 or 10 the previous one.
TEST_P(DisplayVersionTest, MajorNumberChoosesTheGeneration) {
  const VersionCase& c = GetParam();
  std::wstring program = MakeProgramFolder({L"WallPaper"});
  records_->SetUninstallValue(L"DisplayVersion", c.displayVersion);
  records_->SetUninstallValue(L"InstallLocation", program + L"\\");
  records_->SetUninstallValue(L"UninstallString", program + L"\\uninst.exe");

  auto service = StartService();
  EXPECT_EQ(service->IsLegacyFound(), c.legacy);
  EXPECT_EQ(service->IsPreviousFound(), c.previous);
  EXPECT_EQ(service->GetLegacyInfo().version, c.legacy ? c.displayVersion : L"");
  // 18 is the length of the legacy list spelled out in LegacyInstallationKeepsFoldersAndKillList,
  // and 2 stands for Portal.exe and Refresher.exe. The two lists are separate: finding one
  // generation leaves the other's list empty.
  EXPECT_EQ(service->GetLegacyKillList().size(), c.legacy ? 18u : 0u);
  EXPECT_EQ(service->GetKillList().size(), c.previous ? 2u : 0u);
  EXPECT_EQ(service->GetPreviousEntry()[kPreviousDisplayVersion],
            c.previous ? c.displayVersion : L"");
}

// The whole number before the dot counts: reading one digit would turn "10.0" into 1 and make it
// legacy. A leading space and a missing dot are accepted, while zero, a negative number, letters
// and an empty text match neither generation.
INSTANTIATE_TEST_SUITE_P(Versions, DisplayVersionTest,
                         ::testing::Values(VersionCase{L"1.9.3", true, false},
                                           VersionCase{L"1", true, false},
                                           VersionCase{L" 1.0", true, false},
                                           VersionCase{L"2.0.1", false, true},
                                           VersionCase{L"10.0", false, true},
                                           VersionCase{L"0.9", false, false},
                                           VersionCase{L"-2.0", false, false},
                                           VersionCase{L"abc", false, false},
                                           VersionCase{L"", false, false}));

TEST_F(DetectionTest, NoEntryOrNoVersionMeansNoEarlierInstallation) {
  {
    // This service sees no uninstall key at all. The block ends it before the empty key is
    // written, so that the second service meets a key without a version.
    auto service = StartService();
    EXPECT_FALSE(service->IsLegacyFound());
    EXPECT_FALSE(service->IsPreviousFound());
  }
  records_->CreateEmptyUninstallEntry();
  auto service = StartService();
  EXPECT_FALSE(service->IsLegacyFound());
  EXPECT_FALSE(service->IsPreviousFound());
  EXPECT_TRUE(service->GetKillList().empty());
  EXPECT_EQ(service->GetPreviousEntry(), PreviousEntry());
}

TEST_F(DetectionTest, LegacyInstallationKeepsFoldersAndKillList) {
  records_->SetUninstallValue(L"DisplayVersion", L"1.9.3");
  // The program folder is this text up to its last backslash, here "C:\Program Files\NIVORA\bin".
  // The test creates no such folder, so a legacy installation is found from the registry alone.
  records_->SetUninstallValue(L"UninstallString", L"C:\\Program Files\\NIVORA\\bin\\uninst.exe");
  records_->SetProductValue(L"installBiZhiDir", L"D:/NivoraRes/WallPapers\\");

  auto service = StartService();
  ASSERT_TRUE(service->IsLegacyFound());
  LegacyInfo info = service->GetLegacyInfo();
  EXPECT_EQ(info.programFolder, L"C:\\Program Files\\NIVORA\\bin");
  EXPECT_EQ(info.resourceFolder, L"D:\\NivoraRes\\WallPapers");
  EXPECT_EQ(info.version, L"1.9.3");
  EXPECT_EQ(service->GetLegacyKillList(),
            (Names{L"Portal.exe", L"Refresher.exe", L"webshell.exe", L"webshell1.exe",
                   L"shelfbar.exe", L"removeShelf.exe", L"Viewer.exe", L"NIVORAViewer.exe",
                   L"Panelet.exe", L"QZServ.exe", L"Fadeout.exe", L"Showcase.exe",
                   L"pCtxPopup.exe", L"SkinShift.exe", L"vaaser.exe", L"NivoInit.exe",
                   L"NIVORA.exe", L"TraceTool.exe"}));
  // These names come back although the test made no component folders; for this generation they do
  // not depend on what is on the disk.
  EXPECT_EQ(service->GetLegacyComponents(), (Names{L"WallPaper", L"Fadeout", L"Dock"}));
  EXPECT_TRUE(service->GetKillList().empty());
}

TEST_F(DetectionTest, ResourceFolderLosesOneTrailingBackslashBeforeSlashesTurn) {
  struct Case {
    const wchar_t* stored;
    const wchar_t* folder;
  };
  const Case cases[] = {
      {L"D:\\Res\\", L"D:\\Res"},
      {L"D:\\Res\\\\", L"D:\\Res\\"},
      {L"D:/Res/Wall", L"D:\\Res\\Wall"},
      // The backslash is removed before the slashes turn: a trailing "/" stays as one.
      {L"D:/Res/", L"D:\\Res\\"},
  };
  // Each stored text is read through both generations, which must treat it alike. The passes share
  // one uninstall entry, so DisplayVersion is set anew before each service starts: 1.5 for the
  // legacy reading, then 2.5 for the previous one.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.stored)));
    records_->SetProductValue(L"installBiZhiDir", c.stored);
    records_->SetUninstallValue(L"DisplayVersion", L"1.5");
    EXPECT_EQ(StartService()->GetLegacyInfo().resourceFolder, c.folder);
    // The version 2.5 reading needs a program folder that can be listed, even one without
    // components; otherwise no previous installation would be found.
    std::wstring program = MakeProgramFolder({});
    records_->SetUninstallValue(L"DisplayVersion", L"2.5");
    records_->SetUninstallValue(L"InstallLocation", program);
    EXPECT_EQ(StartService()->GetPreviousEntry()[kPreviousResourceFolder], c.folder);
  }
}

TEST_F(DetectionTest, LegacyUninstallStringWithoutBackslashIsTheWholeFolder) {
  records_->SetUninstallValue(L"DisplayVersion", L"1.0.0");
  records_->SetUninstallValue(L"UninstallString", L"uninst.exe");
  // Takes installBiZhiDir away together with its key. A missing key must give an empty resource
  // folder and not stop the detection.
  records_->RemoveProductKey();

  auto service = StartService();
  ASSERT_TRUE(service->IsLegacyFound());
  EXPECT_EQ(service->GetLegacyInfo().programFolder, L"uninst.exe");
  EXPECT_EQ(service->GetLegacyInfo().resourceFolder, L"");  // no product key
}

// Quoted as this installer now stores it, or unquoted as earlier versions did: the
// program folder is the same.
TEST_F(DetectionTest, LegacyProgramFolderOfAQuotedOrPlainUninstallString) {
  const wchar_t* const stored[] = {L"C:\\Program Files\\NIVORA\\bin\\uninst.exe",
                                   L"\"C:\\Program Files\\NIVORA\\bin\\uninst.exe\""};
  for (const wchar_t* uninstallString : stored) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(uninstallString)));
    records_->SetUninstallValue(L"DisplayVersion", L"1.9.3");
    records_->SetUninstallValue(L"UninstallString", uninstallString);
    auto service = StartService();
    ASSERT_TRUE(service->IsLegacyFound());
    EXPECT_EQ(service->GetLegacyInfo().programFolder, L"C:\\Program Files\\NIVORA\\bin");
  }
}

TEST_F(DetectionTest, PreviousInstallationReadsItsNineTextsAndComponentFolders) {
  // "main" in lower case: the folders are told apart case-sensitively.
  std::wstring program = MakeProgramFolder({L"Browser", L"main", L"WallPaper"});
  ASSERT_TRUE(WriteFileBytes(program + L"\\Portal.exe", BytesOf("MZ")));
  // "Dock" counts as a component when it is a folder, as a later test shows. Here it is a file and
  // must not appear among the components.
  ASSERT_TRUE(WriteFileBytes(program + L"\\Dock", BytesOf("a file, not a folder")));
  records_->SetUninstallValue(L"Publisher", L"Nivora");
  records_->SetUninstallValue(L"DisplayName", L"Nivora桌面");
  records_->SetUninstallValue(L"DisplayIcon", program + L"\\Portal.exe");
  records_->SetUninstallValue(L"DisplayVersion", L"2.0.1.7");
  records_->SetUninstallValue(L"InstallDate", L"20240102");
  records_->SetUninstallValue(L"InstallLocation", program + L"\\");
  records_->SetUninstallValue(L"UninstallString", program + L"\\uninst.exe");
  records_->SetUninstallValue(L"UrlInfoAbout", L"www.nivora.example");
  records_->SetProductValue(L"installBiZhiDir", L"E:/壁纸/res\\");

  auto service = StartService();
  ASSERT_TRUE(service->IsPreviousFound());
  EXPECT_FALSE(service->IsLegacyFound());
  // The order of the texts is that of the entry's indexes. InstallLocation was stored with a
  // trailing backslash and comes back without it, and the resource folder has its slashes turned
  // as well.
  EXPECT_EQ(service->GetPreviousEntry(),
            (PreviousEntry{L"Nivora", L"Nivora桌面", program + L"\\Portal.exe", L"2.0.1.7",
                           L"20240102", program, L"E:\\壁纸\\res", program + L"\\uninst.exe",
                           L"www.nivora.example"}));
  // Sorted because the order of a folder listing is up to the file system. The comparison goes by
  // character code, so "WallPaper" comes before "main".
  Names components = service->GetPreviousComponents();
  std::sort(components.begin(), components.end());
  EXPECT_EQ(components, (Names{L"WallPaper", L"main"}));
  EXPECT_EQ(service->GetKillList(), (Names{L"Portal.exe", L"Refresher.exe"}));
}

// The counterpart to the lower-case "main" above: spelled "Main", the folder is left out, as
// Browser is in both tests.
TEST_F(DetectionTest, BrowserMainWallPaperAndAFileGiveOnlyWallPaper) {
  std::wstring program = MakeProgramFolder({L"Browser", L"Main", L"WallPaper"});
  ASSERT_TRUE(WriteFileBytes(program + L"\\readme.txt", BytesOf("x")));
  records_->SetUninstallValue(L"DisplayVersion", L"2.0.1");
  records_->SetUninstallValue(L"InstallLocation", program);

  auto service = StartService();
  ASSERT_TRUE(service->IsPreviousFound());
  EXPECT_EQ(service->GetPreviousComponents(), (Names{L"WallPaper"}));
  EXPECT_EQ(service->GetPreviousEntry()[kPreviousResourceFolder], L"");  // no installBiZhiDir
}

TEST_F(DetectionTest, ComponentsFoundAreLockedAndSelectedWhenTheManifestArrives) {
  std::wstring program = MakeProgramFolder({L"Dock", L"Main"});
  records_->SetUninstallValue(L"DisplayVersion", L"2.0.1");
  records_->SetUninstallValue(L"InstallLocation", program);
  auto service = StartService();
  ASSERT_TRUE(service->IsPreviousFound());

  // Detection has already run in StartService, so the found folders are known before this list
  // arrives. The three records cover a folder that is left out, a component on disk and one that
  // is not there.
  auto list = std::make_unique<ModuleList>(3);
  (*list)[0].appPath = L"Main";
  (*list)[1].appPath = L"Dock";
  (*list)[2].appPath = L"Clock";
  // Plays the part of the manifest thread: the list is handed over to the service window, with 1
  // for success. Waiting for the UI message makes sure that the service has taken the list before
  // its modules are read.
  ASSERT_TRUE(PostRecord(service->GetServiceWindow(), WM_SVC_MANIFEST_DONE, 1, std::move(list)));
  ASSERT_EQ(probe_->WaitFor(WM_UI_MANIFEST_RESULT).wParam, 1u);
  EXPECT_FALSE(service->GetModule(0).locked);  // "Main" is no component folder
  EXPECT_TRUE(service->GetModule(1).locked);
  EXPECT_TRUE(service->GetModule(1).selected);
  EXPECT_FALSE(service->GetModule(2).locked || service->GetModule(2).selected);
}

TEST_F(DetectionTest, UnlistableProgramFolderIsNoInstallationButKeepsTheTexts) {
  struct Case {
    const char* what;
    std::wstring installLocation;
  };
  const Case cases[] = {
      {"missing folder", Path(L"gone\\Nivora")},
      {"empty text, would list the current drive", L""},
      {"relative text, would list the working folder", L"Nivora"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Version 2.1 by itself would mean a previous installation, so it is the folder alone that
    // turns the result to not found.
    records_->SetUninstallValue(L"DisplayVersion", L"2.1");
    records_->SetUninstallValue(L"InstallLocation", c.installLocation);
    records_->SetUninstallValue(L"Publisher", L"Nivora");
    auto service = StartService();
    EXPECT_FALSE(service->IsPreviousFound());
    EXPECT_FALSE(service->IsLegacyFound());
    EXPECT_TRUE(service->GetKillList().empty());
    EXPECT_TRUE(service->GetPreviousComponents().empty());
    EXPECT_EQ(service->GetPreviousEntry()[kPreviousPublisher], L"Nivora");
    // The text is kept just as stored, even when it is empty or relative and was refused as a
    // folder.
    EXPECT_EQ(service->GetPreviousEntry()[kPreviousProgramFolder], c.installLocation);
  }
}

TEST_F(DetectionTest, SettingsFileAndManifestBaseUrlComeFromTheDataFolder) {
  {
    auto service = StartService();
    EXPECT_FALSE(service->IsSettingsFilePresent());
    EXPECT_EQ(service->GetManifestBaseUrl(), NIVORA_INSTALL_BASE_URL);
  }
  // An empty file is enough, because only the presence of settings.ini is asked for.
  ASSERT_TRUE(WriteFileBytes(DataFolder() + L"\\settings.ini", Bytes()));
  ASSERT_TRUE(WriteFileBytes(DataFolder() + L"\\devconfig.ini",
                             BytesOf("[install]\r\nurlrequest=http://127.0.0.1:9/override/\r\n")));
  auto service = StartService();
  EXPECT_TRUE(service->IsSettingsFilePresent());
  EXPECT_EQ(service->GetManifestBaseUrl(), L"http://127.0.0.1:9/override/");
}

TEST_F(DetectionTest, DevconfigWithoutTheKeyKeepsTheDefault) {
  // Section and key must both match: [install] lacks urlrequest, and the one under [elsewhere]
  // must not be picked up.
  ASSERT_TRUE(WriteFileBytes(DataFolder() + L"\\devconfig.ini",
                             BytesOf("[install]\r\nother=1\r\n[elsewhere]\r\nurlrequest=x\r\n")));
  auto service = StartService();
  EXPECT_EQ(service->GetManifestBaseUrl(), NIVORA_INSTALL_BASE_URL);
}

TEST_F(DetectionTest, DefaultBaseUrlIsPlainHttpEndingInInstall) {
  std::wstring url = NIVORA_INSTALL_BASE_URL;
  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // for the prefix.
  EXPECT_EQ(url.rfind(L"http://", 0), 0u) << "plain HTTP, not TLS";
  // Without this check a text shorter than the 9 characters of "/install/" would make the unsigned
  // subtraction below wrap around.
  ASSERT_GE(url.size(), 9u);
  EXPECT_EQ(url.substr(url.size() - 9), L"/install/");
}

}  // namespace
}  // namespace nivora
