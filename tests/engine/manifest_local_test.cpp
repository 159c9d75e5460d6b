// The manifest thread in the local package mode: the package embedded in a real
// executable, unpacked into the temporary folder, local paths and sizes, and no
// network request at all.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "common/paths.h"
#include "common/text.h"
#include "engine/component_config_file.h"
#include "engine/embedded_package.h"
#include "engine/install_service.h"
#include "engine/local_package.h"
#include "engine/service_messages.h"
#include "engine_test_fixture.h"
#include "server_files.h"
#include "temp_folder_sweeper.h"
#include "support/test_env.h"

namespace nivora {
namespace {

using Names = std::vector<std::wstring>;

std::wstring UnpackFolder() {
  return LocalPackageFolder();
}

std::wstring Fixture(const std::wstring& name) {
  return testenv::ScratchFolder() + L"\\fixtures\\" + name;
}

// Runs the manifest request on embedded packages while a test server stands ready with an empty
// manifest. A service that wrongly went online would thus get an answer, and the request would
// show in the server's list.
class ManifestLocalTest : public EngineTest {
 protected:
  void SetUp() override {
    // The base comes first: it makes the data folder and the records that the ini file below
    // relies on.
    EngineTest::SetUp();
    // Were the mode wrong, the manifest would be fetched from the test server.
    std::string ini = "[install]\r\nurlrequest=" + WideToUtf8(server_.Url()) + "/install/\r\n";
    ASSERT_TRUE(WriteFileBytes(DataFolder() + L"\\devconfig.ini", BytesOf(ini)));
    server_.Serve("/install/widgets_config.nivo", "[]");
  }
  void TearDown() override {
    // A test that never called EmbedInCopy has no module to free. Services are local to the test
    // bodies, so they are gone before the module holding their package is unloaded.
    if (module_) FreeLibrary(module_);
    EngineTest::TearDown();
  }
  // Starts the manifest thread and waits for its answer: 1 for success, 0 for failure, and -1 when
  // no answer came, so that silence is not taken for a reported failure.
  int RunManifest(InstallService& service) {
    service.RequestManifest();  // always true: the answer tells
    UiMessage answer = probe_->WaitFor(WM_UI_MANIFEST_RESULT);
    EXPECT_EQ(answer.message, WM_UI_MANIFEST_RESULT);
    return answer.message == WM_UI_MANIFEST_RESULT ? static_cast<int>(answer.wParam) : -1;
  }
  // An installer-like copy of this program that carries the file as RCDATA 114.
  EmbeddedPackage EmbedInCopy(const std::wstring& packageFile) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring copy = Path(L"offline-installer.exe");
    EXPECT_TRUE(CopyFileW(self, copy.c_str(), FALSE));
    Bytes package = ReadFileBytes(packageFile);
    HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE);
    EXPECT_NE(update, nullptr);
    EXPECT_TRUE(UpdateResourceW(update, RT_RCDATA, MAKEINTRESOURCEW(kEmbeddedPackageResourceId),
                                MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), package.data(),
                                static_cast<DWORD>(package.size())));
    EXPECT_TRUE(EndUpdateResourceW(update, FALSE));
    module_ = LoadLibraryExW(copy.c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    EXPECT_NE(module_, nullptr);
    return FindEmbeddedPackage(module_);
  }

  // As members these exist before SetUp runs, which needs the server's address, and outlast
  // TearDown.
  TempFolderSweeper sweeper_;
  ServerFiles server_;
  HMODULE module_ = nullptr;
};

TEST_F(ManifestLocalTest, RecordsPointIntoTheUnpackedPackage) {
  const std::wstring folder = UnpackFolder();
  // Put there before the request: the package must be unpacked into an emptied folder, not on top
  // of what an earlier run left.
  ASSERT_TRUE(WriteFileBytes(folder + L"\\left-over-from-an-earlier-run.txt", BytesOf("old")));

  EmbeddedPackage package = EmbedInCopy(Fixture(L"local.7z"));
  ASSERT_EQ(package.mode, InstallMode::LocalPackage);
  // Mode, data and size are passed on as found in the executable, so the test covers the whole way
  // from the resource to the records.
  auto service = StartService(package.mode, package.data, package.size);
  ASSERT_EQ(RunManifest(*service), 1);

  EXPECT_EQ(GetFileAttributesW((folder + L"\\left-over-from-an-earlier-run.txt").c_str()),
            INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadFileBytes(folder + L"\\Main.7z"), ReadFileBytes(Fixture(L"package\\Main.7z")));

  ModuleList modules = service->GetModules();
  ASSERT_EQ(modules.size(), 5u);
  Names order;
  for (const ModuleRecord& m : modules) order.push_back(m.appPath);
  // Checked before the details, because the checks below pick the records by position.
  EXPECT_EQ(order, (Names{L"Browser", L"Launch", L"Main", L"WallPaper", L"Dock"}));

  const std::wstring at = folder + L"\\";
  EXPECT_EQ(modules[0].downLoadUrl, at + L"Browser.7z");
  EXPECT_EQ(modules[0].downloadSize, 1234);
  EXPECT_EQ(modules[0].widgetver, L"90.0");
  EXPECT_EQ(modules[0].unzipSize, 777);
  EXPECT_EQ(modules[1].downLoadUrl, at + L"Launch.7z");
  EXPECT_EQ(modules[1].downloadSize, 0);  // missing from the package: no failure here
  // The unpacked size is kept although Launch.7z is missing, so it does not depend on the file,
  // unlike the download size.
  EXPECT_EQ(modules[1].unzipSize, 888);

  const ModuleRecord& main = modules[2];
  EXPECT_EQ(main.downLoadUrl, at + L"Main.7z");
  EXPECT_EQ(main.downloadSize, 3000);
  EXPECT_EQ(main.resourceUrl, at);  // an empty address becomes the folder itself
  EXPECT_EQ(main.name, L"核心");
  EXPECT_EQ(main.smallEnableImgUrl, L"");
  EXPECT_EQ(main.configUrl, L"");

  const ModuleRecord& wallPaper = modules[3];
  EXPECT_EQ(wallPaper.downLoadUrl, at + L"WallPaper.7z");
  EXPECT_EQ(wallPaper.downloadSize, 4321);
  EXPECT_EQ(wallPaper.smallEnableImgUrl, at + L"wallpaper.png");
  // The picture's bytes are already in the record when the answer arrives, read from the unpacked
  // file.
  EXPECT_EQ(wallPaper.iconBytes, ReadFileBytes(Fixture(L"package\\wallpaper.png")));
  EXPECT_EQ(wallPaper.introduceVideoUrl, at + L"wallpaper.mp4");
  EXPECT_EQ(wallPaper.configUrl, at + L"wallpaper.ini");
  EXPECT_EQ(wallPaper.defaultPaperUrl, at + L"paper.7z");  // the rest of the address dropped
  EXPECT_EQ(wallPaper.defaultPaperUnzipSize, 123);

  const ModuleRecord& dock = modules[4];
  EXPECT_EQ(dock.downLoadUrl, at + L"Dock.7z");
  EXPECT_EQ(dock.downloadSize, 0);
  EXPECT_EQ(dock.smallEnableImgUrl, L"");  // empty addresses other than these stay empty
  EXPECT_EQ(dock.configUrl, L"");
  EXPECT_TRUE(dock.iconBytes.empty());
  // Reading the manifest puts nothing into the place of a downloaded package: FileSizeOf gives 0
  // for each record.
  for (const ModuleRecord& m : modules) EXPECT_EQ(FileSizeOf(m.packageFile), 0);

  // The manifest is kept as the package holds it, addresses included, and so is the
  // component configuration file written from it.
  const Bytes packaged = ReadFileBytes(Fixture(L"package\\widgets_config.nivo"));
  EXPECT_EQ(service->GetRawManifest(), packaged);
  // The records now hold local paths, so writing the file from them would put temporary paths into
  // it. It is written from the raw bytes instead.
  ASSERT_TRUE(WriteComponentConfigFile(service->GetRawManifest()));
  EXPECT_EQ(ReadFileBytes(DataFolder() + L"\\widgets_config.nivo"), packaged);

  EXPECT_TRUE(server_.Requests().empty()) << "the local package mode made a network request";
}

// Here the service gets the mode and the bytes directly, without an executable, so that even data
// no package search would deliver can be tried.
TEST_F(ManifestLocalTest, PackagesThatCannotGiveAManifestFail) {
  struct Case {
    const char* what;
    std::wstring file;  // empty: no data at all
  };
  const Case cases[] = {
      {"no manifest in the package", Fixture(L"no_manifest.7z")},
      {"not an archive", Fixture(L"not_an_archive.bin")},
      {"no package data", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = c.file.empty() ? Bytes() : ReadFileBytes(c.file);
    // With no bytes the service gets a null pointer and size 0. The buffer is declared before the
    // service and so outlives it.
    auto service = StartService(InstallMode::LocalPackage, bytes.empty() ? nullptr : bytes.data(),
                                static_cast<uint32_t>(bytes.size()));
    // Stands for a manifest from an earlier request. A failure must leave it alone, which an empty
    // starting value could not show.
    InstallServiceTestAccess::RawManifest(*service) = BytesOf("earlier");
    EXPECT_EQ(RunManifest(*service), 0);
    EXPECT_EQ(service->GetRawManifest(), BytesOf("earlier"));
    EXPECT_TRUE(service->GetModules().empty());
  }
  // None of the failures may fall back to fetching the manifest from the server.
  EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
}  // namespace nivora
