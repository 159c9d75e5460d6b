// The manifest thread against the real test server: the manifest GET, the image GETs
// and the package HEADs, the records built from the keys, their order, and what
// rawManifest holds after each kind of failure.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/paths.h"
#include "common/text.h"
#include "engine/install_service.h"
#include "engine/local_package.h"
#include "engine/package_folder.h"
#include "engine/service_messages.h"
#include "engine_test_fixture.h"
#include "server_files.h"
#include "temp_folder_sweeper.h"

namespace nivora {
namespace {

using Names = std::vector<std::wstring>;
using Requests = std::vector<ServedRequest>;

// Replaces every "{S}" with the server's address.
std::string WithServer(std::string text, const std::wstring& server) {
  // Takes the server address without a trailing slash, so a path that follows "{S}" must bring its
  // own, as in "{S}/packages/Dock.7z".
  const std::string url = WideToUtf8(server);
  // Each pass searches from the start again and replaces the three characters of the first "{S}"
  // found. The loop ends because the address itself does not contain "{S}"; an address that did
  // would keep it running.
  for (size_t at; (at = text.find("{S}")) != std::string::npos;) text.replace(at, 3, url);
  return text;
}

// Fixture for runs against the test server. A test first sets up the base address, the served
// files and the rules, then calls StartService and RunManifest, and then reads the records and the
// request log. The members are constructed before SetUp runs, so server_ has already emptied the
// rules and the log when the first file is served.
class ManifestOnlineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UseBaseUrl(server_.Url() + L"/install/");
    // The five packages differ in size, so a downloadSize tells which address was measured: 1000
    // can only come from Main.7z, 2000 only from Browser.7z.
    server_.Serve("/packages/Main.7z", std::string(1000, 'm'));
    server_.Serve("/packages/Browser.7z", std::string(2000, 'b'));
    server_.Serve("/packages/Launch.7z", std::string(3000, 'l'));
    server_.Serve("/packages/WallPaper.7z", std::string(4000, 'w'));
    server_.Serve("/packages/Dock.7z", std::string(5000, 'd'));
    // The hex escape ends at "P", which is not a hex digit, so the text starts with the single
    // byte 0x89. The tests compare these bytes with iconBytes.
    server_.Serve("/images/dock.png", "\x89PNG dock image");
  }
  // The address is written as given, and the service appends the file name without adding a
  // separator, so it needs its final slash. Calling this again replaces the whole file, which lets
  // a test override the address from SetUp before it starts a service.
  void UseBaseUrl(const std::wstring& url) {
    std::string ini = "[install]\r\nurlrequest=" + WideToUtf8(url) + "\r\n";
    ASSERT_TRUE(WriteFileBytes(DataFolder() + L"\\devconfig.ini", BytesOf(ini)));
  }
  // The served bytes hold the real address in place of "{S}". A test that compares them with
  // GetRawManifest must pass its text through WithServer as well.
  void ServeManifest(const std::string& text) {
    server_.Serve("/install/widgets_config.nivo", WithServer(text, server_.Url()));
  }
  // Runs one manifest thread on the service; wParam of the main window's answer, or
  // -1 when no answer came.
  int RunManifest(InstallService& service) {
    service.RequestManifest();  // always true: the answer tells
    // Waiting for the answer makes the thread's work look synchronous to the tests: they read the
    // service's records only after this message has arrived.
    UiMessage answer = probe_->WaitFor(WM_UI_MANIFEST_RESULT);
    EXPECT_EQ(answer.message, WM_UI_MANIFEST_RESULT);
    // The ASSERT macros need a function returning void, so a missing answer is recorded with
    // EXPECT and turned into -1. That value differs from both 0 (failed) and 1 (succeeded), so the
    // caller's own check fails too.
    if (answer.message != WM_UI_MANIFEST_RESULT) return -1;
    return static_cast<int>(answer.wParam);
  }
  // One element per appPath, with a package; extra members appended as given.
  static std::string Element(const std::string& appPath, const std::string& members = "") {
    // Both arguments go into the JSON without escaping, so a value must not contain a bare quote
    // or backslash. Element("Five", "\"id\": \"5\"") gives an object with appPath "Five", the Dock
    // package address and the id "5".
    std::string element = "{\"appPath\": \"" + appPath +
                          "\", \"downLoadUrl\": \"{S}/packages/Dock.7z\"";
    if (!members.empty()) element += ", " + members;
    return element + "}";
  }

  // The records of a manifest with one element per value, the member key holding it.
  ModuleList ModulesWithMember(const std::string& key, const std::vector<std::string>& values) {
    // The names M0, M1 and so on avoid "Main", which would add browser and launcher records. The
    // elements have no id, so they compare as equal and keep their order: record i belongs to
    // values[i].
    std::string manifest = "[";
    for (size_t i = 0; i < values.size(); ++i) {
      if (i) manifest += ",";
      manifest += Element("M" + std::to_string(i), "\"" + key + "\": " + values[i]);
    }
    ServeManifest(manifest + "]");
    auto service = StartService();
    // A failed run is only recorded here, because this function returns a value. The callers
    // assert the number of records before they index the list.
    EXPECT_EQ(RunManifest(*service), 1);
    return service->GetModules();
  }

  TempFolderSweeper sweeper_;
  ServerFiles server_;
};

TEST_F(ManifestOnlineTest, BuildsEveryFieldAndSortsBrowserAndLaunchFirst) {
  const std::string manifest = R"([
  {"id": "3", "appPath": "Dock", "widgetver": "1.2", "name": "停靠栏", "desc": "a dock",
   "md5": "0123abcd", "unzipSize": 10000, "secondAppName": "Dock.exe,DockHelper.exe,",
   "thirdAppName": "DockWatch.exe", "downLoadUrl": "{S}/packages/Dock.7z",
   "smallEnableImgUrl": "{S}/images/dock.png", "introduceVideoUrl": "{S}/video/dock.mp4",
   "configUrl": "{S}/config/dock.ini", "resourceUrl": "{S}/not/for/dock",
   "defaultPaperUrl": "{S}/not/for/dock", "browserUrl": "{S}/not/for/dock"},
  {"id": 1, "appPath": "Main", "widgetver": "2.0.2", "downLoadUrl": "{S}/packages/Main.7z",
   "resourceUrl": "{S}/packages/resource.7z", "unzipSize": "5000",
   "browserVer": "90.1", "browserUnzipSize": "4000000000", "browserUrl": "{S}/packages/Browser.7z",
   "launchVer": 7, "launchUnzipSize": 300, "launchUrl": "{S}/packages/Launch.7z",
   "defaultPaperUrl": "{S}/not/for/main"},
  {"id": "2", "appPath": "WallPaper", "widgetver": "1.0",
   "downLoadUrl": "{S}/packages/WallPaper.7z",
   "smallEnableImgUrl": "{S}/images/missing.png", "defaultPaperUrl": "{S}/packages/paper.7z",
   "defaultPaperUnzipSize": 555, "resourceUrl": "{S}/not/for/wallpaper"}
])";
  ServeManifest(manifest);
  const std::wstring s = server_.Url();
  auto service = StartService();
  service->SetInstallDir(L"C:\\Nivora");
  ASSERT_EQ(RunManifest(*service), 1);

  ModuleList modules = service->GetModules();
  ASSERT_EQ(modules.size(), 5u);
  Names order;
  for (const ModuleRecord& m : modules) order.push_back(m.appPath);
  EXPECT_EQ(order, (Names{L"Browser", L"Launch", L"Main", L"WallPaper", L"Dock"}));

  const ModuleRecord& browser = modules[0];
  EXPECT_TRUE(browser.isArchive && browser.selected && browser.hidden);
  EXPECT_FALSE(browser.locked || browser.extracted);
  EXPECT_EQ(browser.id, L"");
  EXPECT_EQ(browser.widgetver, L"90.1");
  EXPECT_EQ(browser.unzipSize, 4000000000LL);
  EXPECT_EQ(browser.downLoadUrl, s + L"/packages/Browser.7z");
  EXPECT_EQ(browser.downloadSize, 2000);
  EXPECT_EQ(browser.name, L"");
  EXPECT_TRUE(browser.secondAppNames.empty());
  EXPECT_EQ(browser.resourceUrl, L"");
  EXPECT_EQ(browser.installFolder, L"C:\\Nivora");

  const ModuleRecord& launch = modules[1];
  EXPECT_TRUE(launch.selected && launch.hidden);
  EXPECT_EQ(launch.widgetver, L"7");
  EXPECT_EQ(launch.unzipSize, 300);
  EXPECT_EQ(launch.downloadSize, 3000);

  const ModuleRecord& main = modules[2];
  EXPECT_TRUE(main.isArchive && main.selected && main.hidden);
  EXPECT_EQ(main.id, L"1");
  EXPECT_EQ(main.widgetver, L"2.0.2");
  EXPECT_EQ(main.unzipSize, 5000);
  EXPECT_EQ(main.downloadSize, 1000);
  EXPECT_EQ(main.resourceUrl, s + L"/packages/resource.7z");
  EXPECT_EQ(main.defaultPaperUrl, L"");
  EXPECT_TRUE(main.iconBytes.empty());
  EXPECT_EQ(service->GetMainVersion(), L"2.0.2");

  const ModuleRecord& wallPaper = modules[3];
  EXPECT_TRUE(wallPaper.selected);  // preselected by the service
  EXPECT_FALSE(wallPaper.hidden);
  EXPECT_EQ(wallPaper.defaultPaperUrl, s + L"/packages/paper.7z");
  EXPECT_EQ(wallPaper.defaultPaperUnzipSize, 555);
  EXPECT_EQ(wallPaper.resourceUrl, L"");
  EXPECT_TRUE(wallPaper.iconBytes.empty());  // the image is missing: ignored

  const ModuleRecord& dock = modules[4];
  EXPECT_FALSE(dock.selected || dock.hidden || dock.locked || dock.extracted);
  EXPECT_EQ(dock.id, L"3");
  EXPECT_EQ(dock.name, L"停靠栏");
  EXPECT_EQ(dock.desc, L"a dock");
  EXPECT_EQ(dock.md5, L"0123abcd");
  EXPECT_EQ(dock.unzipSize, 10000);
  EXPECT_EQ(dock.downloadSize, 5000);
  EXPECT_EQ(dock.downloaded, 0);
  EXPECT_EQ(dock.secondAppNames, (Names{L"Dock.exe", L"DockHelper.exe"}));
  EXPECT_EQ(dock.thirdAppNames, (Names{L"DockWatch.exe"}));
  EXPECT_EQ(dock.smallEnableImgUrl, s + L"/images/dock.png");
  EXPECT_EQ(dock.introduceVideoUrl, s + L"/video/dock.mp4");
  EXPECT_EQ(dock.configUrl, s + L"/config/dock.ini");
  EXPECT_EQ(dock.iconBytes, BytesOf("\x89PNG dock image"));
  EXPECT_EQ(dock.resourceUrl, L"");
  EXPECT_EQ(dock.defaultPaperUrl, L"");

  // Each record has a new empty package file named from three prefix characters, in
  // this process's package folder.
  Names packageFiles;
  for (const ModuleRecord& m : modules) {
    SCOPED_TRACE(testing::PrintToString(m.appPath));
    std::wstring prefix = (m.appPath + m.widgetver).substr(0, 3);
    std::wstring name = m.packageFile.substr(m.packageFile.rfind(L'\\') + 1);
    EXPECT_EQ(m.packageFile.substr(0, m.packageFile.rfind(L'\\')), PackageFolder());
    EXPECT_EQ(name.substr(0, 3), prefix);
    EXPECT_EQ(name.substr(name.size() - 4), L".tmp");
    EXPECT_EQ(GetFileAttributesW(m.packageFile.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(FileSizeOf(m.packageFile), 0);
    EXPECT_EQ(std::count(packageFiles.begin(), packageFiles.end(), m.packageFile), 0);
    packageFiles.push_back(m.packageFile);
  }

  // The requests, one after the other: per element the image, the package, and for
  // "Main" the browser and launcher packages; nothing else.
  EXPECT_EQ(server_.Requests(),
            (Requests{{"GET", "/install/widgets_config.nivo"},
                      {"GET", "/images/dock.png"},
                      {"HEAD", "/packages/Dock.7z"},
                      {"HEAD", "/packages/Main.7z"},
                      {"HEAD", "/packages/Browser.7z"},
                      {"HEAD", "/packages/Launch.7z"},
                      {"GET", "/images/missing.png"},
                      {"HEAD", "/packages/WallPaper.7z"}}));
  EXPECT_EQ(service->GetRawManifest(), BytesOf(WithServer(manifest, s)));
  EXPECT_TRUE(IsFolder(LocalPackageFolder()));
  // The service extended its kill list from the modules, in list order.
  EXPECT_EQ(service->GetKillList(), (Names{L"Dock.exe", L"DockHelper.exe", L"DockWatch.exe"}));
}

TEST_F(ManifestOnlineTest, TextMembersFollowTheReadingRules) {
  struct Case {
    const char* json;
    const wchar_t* text;
  };
  // A bare number becomes text only when it is a whole value within the signed 32-bit range: 7.0
  // gives "7", while 1.5 and 3000000000 give an empty text. Booleans, null, arrays and objects
  // give an empty text too, and the run still succeeds.
  const Case cases[] = {
      {"\"12\"", L"12"},          {"12", L"12"},        {"-7", L"-7"},
      {"7.0", L"7"},              {"1.5", L""},         {"3000000000", L""},
      {"true", L""},              {"null", L""},        {"[1]", L""},
      {"{\"a\": 1}", L""},        {"\"文字 text\"", L"文字 text"},
  };
  std::vector<std::string> values;
  for (const Case& c : cases) values.push_back(c.json);
  ModuleList modules = ModulesWithMember("widgetver", values);
  // This has to be an ASSERT: the loop below indexes modules by case number and would run past the
  // end of a shorter list.
  ASSERT_EQ(modules.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].json);
    EXPECT_EQ(modules[i].widgetver, cases[i].text);
  }
}

TEST_F(ManifestOnlineTest, IntegerMembersFollowTheReadingRules) {
  struct Case {
    const char* json;
    int64_t value;
  };
  // A bare number must be whole and fit a signed 32-bit integer, so 2147483647 is kept and
  // 3000000000 reads as 0. Text may hold larger values and is read up to the first character that
  // is not part of the number: " -12abc" gives -12, "abc" gives 0.
  const Case cases[] = {
      {"3000000000", 0},            {"\"3000000000\"", 3000000000LL},
      {"2147483647", 2147483647LL}, {"-5", -5},
      {"\" -12abc\"", -12},         {"\"abc\"", 0},
      {"7.0", 7},                   {"1.5", 0},
      {"true", 0},                  {"null", 0},
  };
  std::vector<std::string> values;
  for (const Case& c : cases) values.push_back(c.json);
  ModuleList modules = ModulesWithMember("unzipSize", values);
  ASSERT_EQ(modules.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].json);
    EXPECT_EQ(modules[i].unzipSize, cases[i].value);
  }
}

TEST_F(ManifestOnlineTest, IdsSortAsIntegersAndEqualOnesKeepTheirOrder) {
  // 12 and "12" are the same; " 4x" reads as 4; ids without digits read as 0.
  std::string manifest = "[" + Element("Twelve", "\"id\": 12") + "," +
                         Element("Five", "\"id\": \"5\"") + "," +
                         Element("TwelveText", "\"id\": \"12\"") + "," +
                         Element("Four", "\"id\": \" 4x\"") + "," +
                         Element("Letters", "\"id\": \"abc\"") + "," +
                         Element("Negative", "\"id\": -1") + "]";
  ServeManifest(manifest);
  auto service = StartService();
  ASSERT_EQ(RunManifest(*service), 1);
  Names order;
  // The id is printed next to the name to show that sorting leaves its text alone: " 4x" sorts as
  // 4 but keeps its space and its letter. Compared as text, "12" would come before "5".
  for (const ModuleRecord& m : service->GetModules()) order.push_back(m.appPath + L"=" + m.id);
  EXPECT_EQ(order, (Names{L"Negative=-1", L"Letters=abc", L"Four= 4x", L"Five=5",
                          L"Twelve=12", L"TwelveText=12"}));
}

TEST_F(ManifestOnlineTest, ThirtyTwoRecordsWithEqualIdsKeepTheirBuildOrder) {
  std::string manifest = "[";
  for (int i = 0; i < 32; ++i) {
    if (i) manifest += ",";
    // The id runs against the build order: R0 gets 31 % 3 = 1, R1 gets 0, R2 gets 2, R3 gets 1
    // again. Each id is thus shared by ten or eleven records spread over the whole list.
    manifest += Element("R" + std::to_string(i), "\"id\": " + std::to_string((31 - i) % 3));
  }
  ServeManifest(manifest + "]");
  auto service = StartService();
  ASSERT_EQ(RunManifest(*service), 1);
  ModuleList modules = service->GetModules();
  ASSERT_EQ(modules.size(), 32u);
  Names expected;
  // Builds the expected order without sorting: one pass per id, each collecting its records in
  // build order. It starts with R1, R4, R7 and goes on with R0, R3 after the last record of id 0.
  for (int id = 0; id < 3; ++id) {
    for (int i = 0; i < 32; ++i) {
      if ((31 - i) % 3 == id) expected.push_back(L"R" + std::to_wstring(i));
    }
  }
  Names order;
  for (const ModuleRecord& m : modules) order.push_back(m.appPath);
  EXPECT_EQ(order, expected);
}

TEST_F(ManifestOnlineTest, PackageSizesFromTheHeadRequests) {
  server_.Serve("/packages/empty.7z", "");
  // Both rules change only what the server announces. The first file is sent without a length, and
  // the second answers HEAD with length 0 although it holds 100 bytes.
  server_.SetRules(R"({"/packages/unannounced.7z": {"chunked": true},
                      "/packages/zero.7z": {"head_length": 0}})");
  server_.Serve("/packages/unannounced.7z", std::string(100, 'u'));
  server_.Serve("/packages/zero.7z", std::string(100, 'z'));
  struct Case {
    const char* what;
    std::string url;
    bool succeeds;
    int64_t size;
  };
  // An unknown size is not an error: the record gets -1 and the run succeeds, even when the
  // package server cannot be reached. Only an announced length of 0 makes the whole manifest fail.
  const Case cases[] = {
      {"announced length", "{S}/packages/Dock.7z", true, 5000},
      {"no length announced", "{S}/packages/unannounced.7z", true, -1},
      {"unreachable server", "http://127.0.0.1:1/packages/x.7z", true, -1},
      {"empty URL", "", true, -1},
      {"an empty file", "{S}/packages/empty.7z", false, 0},
      {"a length of 0 announced", "{S}/packages/zero.7z", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The element is written out here because Element would always insert the address of the Dock
    // package.
    ServeManifest("[{\"appPath\": \"Dock\", \"downLoadUrl\": \"" + c.url + "\"}]");
    // A new service per case starts with an empty list, so the failing cases can check that no
    // record was stored.
    auto service = StartService();
    ASSERT_EQ(RunManifest(*service), c.succeeds ? 1 : 0);
    if (c.succeeds) {
      ASSERT_EQ(service->GetModules().size(), 1u);
      EXPECT_EQ(service->GetModule(0).downloadSize, c.size);
    } else {
      EXPECT_TRUE(service->GetModules().empty());
    }
  }
}

TEST_F(ManifestOnlineTest, ZeroSizedBrowserOrLaunchPackageFailsTheManifest) {
  server_.Serve("/packages/empty.7z", "");
  for (const char* key : {"browserUrl", "launchUrl"}) {
    SCOPED_TRACE(key);
    // The key under test appears twice in this object, and the test relies on the later value
    // being the one read. With "browserUrl" the browser package is the empty file, while Main and
    // the launcher keep sizes above 0.
    std::string main = "{\"appPath\": \"Main\", \"downLoadUrl\": \"{S}/packages/Main.7z\", "
                       "\"browserUrl\": \"{S}/packages/Browser.7z\", "
                       "\"launchUrl\": \"{S}/packages/Launch.7z\", \"" +
                       std::string(key) + "\": \"{S}/packages/empty.7z\"}";
    ServeManifest("[" + main + "]");
    auto service = StartService();
    EXPECT_EQ(RunManifest(*service), 0);
  }
}

TEST_F(ManifestOnlineTest, RawManifestAfterEachKindOfFailure) {
  auto service = StartService();
  const std::string good = "[" + Element("Dock") + "]";
  ServeManifest(good);
  // This successful run leaves one record and a known raw manifest in the service, and the
  // failures below are measured against both.
  ASSERT_EQ(RunManifest(*service), 1);
  const Bytes goodBytes = BytesOf(WithServer(good, server_.Url()));
  ASSERT_EQ(service->GetRawManifest(), goodBytes);

  struct Case {
    const char* what;
    std::string served;
    bool parses;  // rawManifest is replaced once the text parses
  };
  // The flag tells at which stage a case fails. Text that is not valid JSON leaves the old raw
  // manifest, whereas a wrong root, a wrong element or an empty package is only noticed after the
  // new text has been stored.
  const Case failures[] = {
      {"not JSON", "[{\"appPath\": ", false},
      {"empty body", "", false},
      {"nested too deep for the JSON library", std::string(2000, '[') + std::string(2000, ']'),
       false},
      {"object root", "{\"appPath\": \"Dock\"}", true},
      {"empty object root", "{}", true},
      {"an element that is a string", "[" + Element("Dock") + ", \"Dock\"]", true},
      {"an element that is an array", "[[]]", true},
      {"a package of 0 bytes", "[{\"appPath\": \"Empty\", \"downLoadUrl\": \"{S}/packages/e.7z\"}]",
       true},
  };
  server_.Serve("/packages/e.7z", "");
  for (const Case& c : failures) {
    SCOPED_TRACE(c.what);
    // Restores the known bytes, because a case that parses leaves its own text behind. Each case
    // therefore stands alone, whatever ran before it.
    InstallServiceTestAccess::RawManifest(*service) = goodBytes;
    ServeManifest(c.served);
    EXPECT_EQ(RunManifest(*service), 0);
    const Bytes expected = c.parses ? BytesOf(WithServer(c.served, server_.Url())) : goodBytes;
    EXPECT_EQ(service->GetRawManifest(), expected);
    ASSERT_EQ(service->GetModules().size(), 1u);  // the list stays as it was
  }

  // A failed GET leaves it too.
  InstallServiceTestAccess::RawManifest(*service) = goodBytes;
  server_.SetRules(R"({"/install/widgets_config.nivo": {"status": 404}})");
  EXPECT_EQ(RunManifest(*service), 0);
  EXPECT_EQ(service->GetRawManifest(), goodBytes);
}

TEST_F(ManifestOnlineTest, EmptyScalarAndNullRootsSucceed) {
  struct Case {
    const char* served;
    size_t records;
  };
  const Case cases[] = {
      {"[]", 0}, {"\"just a text\"", 0}, {"42", 0}, {"null", 0},
      {"// comments are allowed\n/* before */ [] // after", 0},
      {"[null]", 1},  // a null element reads as an element without keys
  };
  auto service = StartService();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.served);
    // Three records are planted before each run, a number no case expects. A list that was left
    // alone would show up as 3 instead of 0 or 1.
    InstallServiceTestAccess::Modules(*service) = {ModuleRecord(), ModuleRecord(), ModuleRecord()};
    ServeManifest(c.served);
    EXPECT_EQ(RunManifest(*service), 1);
    EXPECT_EQ(service->GetModules().size(), c.records);
    EXPECT_EQ(service->GetRawManifest(), BytesOf(c.served));
  }
  // Reads what the last case left in the service, so "[null]" must stay at the end of the table.
  ModuleRecord nullElement = service->GetModule(0);
  EXPECT_TRUE(nullElement.isArchive);
  EXPECT_FALSE(nullElement.selected);
  EXPECT_EQ(nullElement.appPath, L"");
  EXPECT_EQ(nullElement.downloadSize, -1);  // no package address: nothing announced
}

TEST_F(ManifestOnlineTest, BaseUrlOverrideWithoutSlashGluesTheFileName) {
  // Replaces the address written by SetUp, and must happen before StartService so that the service
  // sees the one without the slash.
  UseBaseUrl(server_.Url() + L"/install");
  ServeManifest("[]");
  auto service = StartService();
  EXPECT_EQ(service->GetManifestBaseUrl(), server_.Url() + L"/install");
  EXPECT_EQ(RunManifest(*service), 0);
  // The log holds this single GET: SetUp only writes files, and a failed manifest request leads to
  // no image or package request.
  EXPECT_EQ(server_.Requests(), (Requests{{"GET", "/installwidgets_config.nivo"}}));

  // A file of that glued name is then what gets fetched.
  server_.Serve("/installwidgets_config.nivo", "[]");
  EXPECT_EQ(RunManifest(*service), 1);
}

TEST_F(ManifestOnlineTest, ARetryAfterAFailureSucceeds) {
  // The rule makes the server answer 503 although the manifest file is in place, so the second run
  // differs from the first only in the emptied rules.
  server_.SetRules(R"({"/install/widgets_config.nivo": {"status": 503}})");
  ServeManifest("[" + Element("Main") + "]");
  auto service = StartService();
  EXPECT_EQ(RunManifest(*service), 0);
  EXPECT_TRUE(service->GetModules().empty());
  server_.SetRules("{}");
  EXPECT_EQ(RunManifest(*service), 1);
  // This element has neither browserUrl nor launchUrl, yet both extra records are built.
  EXPECT_EQ(service->GetModules().size(), 3u);  // Main with Browser and Launch
}

}  // namespace
}  // namespace nivora
