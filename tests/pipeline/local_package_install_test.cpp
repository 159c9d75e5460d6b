// The local package mode end to end: the manifest and the packages come from the
// embedded package unpacked into the temporary folder; nothing is downloaded and the
// wizard gets no download message.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "engine/install_thread.h"
#include "engine/package_folder.h"
#include "engine/service_messages.h"
#include "pipeline_fixture.h"
#include "system/registry_records.h"

namespace nivora {
namespace {

using Names = std::vector<std::wstring>;

class LocalPackageInstallTest : public PipelineTest {
 protected:
  void TearDown() override {
    SetUnpackHookForTesting(nullptr);
    PipelineTest::TearDown();
  }
  void LoadPackage(const std::wstring& name) {
    package_ = ReadFileBytes(ProductFile(name));
    ASSERT_FALSE(package_.empty());
    // The bytes stay valid for the service's life, as the executable's resource does.
    service_ = StartService(InstallMode::LocalPackage, package_.data(),
                            static_cast<uint32_t>(package_.size()));
    service_->RequestManifest();  // always true: the answer tells
    ASSERT_EQ(probe_->WaitFor(WM_UI_MANIFEST_RESULT).wParam, 1u);
    service_->SetInstallDir(InstallDir());
    service_->SetResourceDir(ResourceDir());
    Select(L"Dock");
    probe_->TakeReceived();
  }

  Bytes package_;
};

TEST_F(LocalPackageInstallTest, InstallsFromTheUnpackedPackageWithoutDownloadMessages) {
  LoadPackage(L"local.7z");
  Attempt attempt = RunAttempt();
  ASSERT_EQ(attempt.end, Attempt::End::Finished) << WideToUtf8(attempt.failedName);

  EXPECT_TRUE(attempt.Of(WM_UI_DOWNLOAD_PROGRESS).empty());
  EXPECT_EQ(attempt.ExtractedNames(),
            (Names{L"Browser", L"Launch", L"Main", L"WallPaper", L"Dock"}));
  EXPECT_TRUE(server_.Requests().empty() && attempt.requests.empty())
      << "the local package mode made a network request";
  // Unpacked into this process's own package folder, not a fixed temporary folder.
  EXPECT_EQ(ModuleOf(L"Dock").downLoadUrl.rfind(PackageFolder() + L"\\", 0), 0u)
      << WideToUtf8(ModuleOf(L"Dock").downLoadUrl);
  // Extraction read the unpacked packages: the download targets stay empty.
  for (const ModuleRecord& m : service_->GetModules()) EXPECT_EQ(FileSizeOf(m.packageFile), 0);

  EXPECT_EQ(TextOf(InstallDir() + L"\\Main\\core.ini"), "[core] version=2.0.1\n");
  EXPECT_EQ(FileSizeOf(InstallDir() + L"\\Portal.exe"), 4000);
  EXPECT_TRUE(Exists(InstallDir() + L"\\Browser\\browser.ini"));
  EXPECT_TRUE(Exists(InstallDir() + L"\\WallPaper\\wallpaper.ini"));
  EXPECT_TRUE(Exists(InstallDir() + L"\\Dock\\dock.ini"));
  // The manifest as packed, the extra files read from the package, the resources.
  EXPECT_EQ(TextOf(DataFolder() + L"\\widgets_config.nivo"),
            TextOf(ProductFile(L"local.manifest")));
  EXPECT_EQ(TextOf(DataFolder() + L"\\portal_config.json"), TextOf(ServedFile("cfg/portal_config.json")));
  EXPECT_EQ(TextOf(DataFolder() + L"\\dock_config.json"), TextOf(ServedFile("cfg/dock_config.json")));
  EXPECT_EQ(TextOf(DataFolder() + L"\\Skins\\default\\skin.ini"), "[skin] name=default\n");
  EXPECT_TRUE(Exists(ResourceDir() + L"\\default_paper\\theme.nivo"));
  EXPECT_EQ(RecordText(HKEY_LOCAL_MACHINE, kUninstallEntryKey, L"DisplayVersion"), L"3.1.0");
}

TEST_F(LocalPackageInstallTest, PackageThatDiffersFromItsMd5IsNotUnpacked) {
  LoadPackage(L"local_bad_md5.7z");
  const std::wstring wallPaper = ModuleOf(L"WallPaper").downLoadUrl;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first attempt" : "retry");
    Attempt attempt = RunAttempt();
    ASSERT_EQ(attempt.end, Attempt::End::DownloadFailed);
    EXPECT_EQ(attempt.failedName, L"WallPaper");
    EXPECT_EQ(attempt.messages.size(), 1u);  // the failure is the only message
    EXPECT_TRUE(attempt.Of(WM_UI_EXTRACT_PROGRESS).empty());
    EXPECT_FALSE(Exists(InstallDir() + L"\\Main"));
    // Part of the embedded package, not a download: it stays.
    EXPECT_TRUE(Exists(wallPaper));
  }
}

TEST_F(LocalPackageInstallTest, PackageReplacedInTheUnpackedFolderIsNotUnpacked) {
  LoadPackage(L"local.7z");
  SetUnpackHookForTesting([](const std::wstring& appPath, const std::wstring& package) {
    if (appPath == L"Dock") {
      EXPECT_TRUE(CopyFileW(ServedFile("packages/fadeout.7z").c_str(), package.c_str(), FALSE));
    }
  });
  Attempt attempt = RunAttempt();
  ASSERT_EQ(attempt.end, Attempt::End::DownloadFailed);
  EXPECT_EQ(attempt.failedName, L"Dock");
  EXPECT_FALSE(Exists(InstallDir() + L"\\Fadeout"));
  EXPECT_FALSE(Exists(InstallDir() + L"\\Dock"));
}

}  // namespace
}  // namespace nivora
