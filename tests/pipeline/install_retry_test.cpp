// Attempts after a failure: what the retry fetches again, what it resumes and what it
// extracts again; packages that differ from their md5 are never unpacked; the
// component configuration file is written by the first attempt only.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "engine/service_messages.h"
#include "pipeline_fixture.h"

namespace nivora {
namespace {

using Names = std::vector<std::wstring>;
using Paths = std::vector<std::string>;

class InstallRetryTest : public PipelineTest {};

TEST_F(InstallRetryTest, SecondOfThreeDownloadsFailsThenResumes) {
  LoadAlphaBetaGamma();
  server_.SetRules(R"({"/install/packages/beta.7z": {"drop": 3000}})");
  Attempt first = RunAttempt();
  ASSERT_EQ(first.end, Attempt::End::DownloadFailed);
  EXPECT_EQ(first.failedName, L"Beta");
  const DownloadProgress& failure = first.messages.back().As<DownloadProgress>();
  EXPECT_EQ(failure.downloaded, 0);
  EXPECT_EQ(failure.total, 0);
  EXPECT_EQ(first.Gets(), (Paths{"packages/alpha.7z", "packages/beta.7z"}));
  EXPECT_TRUE(first.Of(WM_UI_EXTRACT_PROGRESS).empty());
  EXPECT_FALSE(Exists(InstallDir() + L"\\Alpha"));  // nothing unpacked before all are present
  EXPECT_EQ(FileSizeOf(ModuleOf(L"Beta").packageFile + L".temp"), 3000);

  server_.SetRules("{}");
  Attempt second = RunAttempt();
  ASSERT_EQ(second.end, Attempt::End::Finished);
  EXPECT_EQ(second.Gets(), (Paths{"packages/beta.7z", "packages/gamma.7z"}));
  EXPECT_EQ(second.RangeOf("packages/beta.7z"), "bytes=3000-");
  EXPECT_EQ(second.RangeOf("packages/gamma.7z"), "");
  EXPECT_EQ(second.ExtractedNames(), (Names{L"Alpha", L"Beta", L"Gamma"}));
  ExpectAlphaBetaGammaInstalled();
}

TEST_F(InstallRetryTest, ExtractionFailureExtractsEveryModuleAgainFromKeptPackages) {
  // The server first gives a wallpaper package that is no archive, though its HEAD
  // announced the real size; without an md5 only the extraction finds out.
  Json::Value product = Product();
  product[1]["downLoadUrl"] = Address("swap/wallpaper.7z");
  product[1].removeMember("md5");
  ServeCopy("swap/wallpaper.7z", ProductFile(L"wallpaper_broken.7z"));
  const int64_t realSize = FileSizeOf(ServedFile("packages/wallpaper.7z"));
  server_.SetRules(R"({"/install/swap/wallpaper.7z": {"head_length": )" +
                   std::to_string(realSize) + "}}");
  LoadManifest(product);
  Select(L"Dock");

  Attempt first = RunAttempt();
  ASSERT_EQ(first.end, Attempt::End::ExtractFailed);
  EXPECT_EQ(first.failedName, L"WallPaper");
  EXPECT_EQ(first.ExtractedNames(), (Names{L"Browser", L"Launch", L"Main", L"WallPaper"}));
  EXPECT_FALSE(Exists(InstallDir() + L"\\Dock"));

  ServeCopy("swap/wallpaper.7z", ServedFile("packages/wallpaper.7z"));
  server_.SetRules("{}");
  Attempt second = RunAttempt();
  ASSERT_EQ(second.end, Attempt::End::Finished);
  // Extracted modules are skipped (no package, no extra file, no resources); the
  // broken package has the wrong size and comes again; Dock's package is complete but
  // its extra file is fetched again; the default wallpaper arrived the first time.
  EXPECT_EQ(second.Gets(), (Paths{"swap/wallpaper.7z", "cfg/dock_config.json"}));
  EXPECT_EQ(second.ExtractedNames(),
            (Names{L"Browser", L"Launch", L"Main", L"WallPaper", L"Dock"}));
  for (const UiMessage& m : second.Of(WM_UI_EXTRACT_PROGRESS)) EXPECT_EQ(m.wParam, 1u);
  EXPECT_TRUE(Exists(InstallDir() + L"\\WallPaper\\wallpaper.ini"));
  EXPECT_TRUE(Exists(InstallDir() + L"\\Dock\\dock.ini"));
}

TEST_F(InstallRetryTest, PackageOfTheRightSizeThatDoesNotUnpackIsFetchedAgain) {
  // No md5 and the announced size: only the extraction finds the package broken, and
  // a kept one would fail the same way on every retry.
  Json::Value product = Product();
  product[1]["downLoadUrl"] = Address("swap/wallpaper.7z");
  product[1].removeMember("md5");
  const std::wstring good = ServedFile("packages/wallpaper.7z");
  ASSERT_TRUE(WriteFileBytes(ServedFile("swap/wallpaper.7z"),
                             Bytes(static_cast<size_t>(FileSizeOf(good)), 'x')));
  LoadManifest(product);

  Attempt first = RunAttempt();
  ASSERT_EQ(first.end, Attempt::End::ExtractFailed);
  EXPECT_EQ(first.failedName, L"WallPaper");
  EXPECT_FALSE(Exists(ModuleOf(L"WallPaper").packageFile));

  ServeCopy("swap/wallpaper.7z", good);
  Attempt second = RunAttempt();
  ASSERT_EQ(second.end, Attempt::End::Finished);
  EXPECT_EQ(second.Gets(), (Paths{"swap/wallpaper.7z"}));
  EXPECT_TRUE(Exists(InstallDir() + L"\\WallPaper\\wallpaper.ini"));
}

TEST_F(InstallRetryTest, UnannouncedSizeDownloadsAgainOnEveryAttempt) {
  // Alpha's HEAD announces no length; Beta fails the first time.
  server_.SetRules(R"({"/install/packages/alpha.7z": {"chunked": true},
                       "/install/packages/beta.7z": {"status": 500}})");
  LoadAlphaBetaGamma();
  EXPECT_EQ(ModuleOf(L"Alpha").downloadSize, -1);
  Attempt first = RunAttempt();
  ASSERT_EQ(first.end, Attempt::End::DownloadFailed);
  EXPECT_EQ(first.failedName, L"Beta");
  EXPECT_EQ(first.Gets(), (Paths{"packages/alpha.7z", "packages/beta.7z"}));

  server_.SetRules(R"({"/install/packages/alpha.7z": {"chunked": true}})");
  Attempt second = RunAttempt();
  ASSERT_EQ(second.end, Attempt::End::Finished);
  EXPECT_EQ(second.Gets(), (Paths{"packages/alpha.7z", "packages/beta.7z", "packages/gamma.7z"}));
  ExpectAlphaBetaGammaInstalled();
}

// A package whose MD5 differs from the manifest's fails its module's download before
// anything is unpacked, and goes, so that the retry fetches it afresh.
struct CorruptCase {
  const char* what;
  bool servedCorrupt;  // else: the package file is complete but altered on disk
  std::vector<std::string> firstGets;
};

void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.what; }

class CorruptPackageTest : public InstallRetryTest,
                           public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptPackageTest, FailsBeforeExtractionAndTheRetryFetchesItAgain) {
  const CorruptCase& c = GetParam();
  ServeCopy("swap/beta.7z", c.servedCorrupt ? ProductFile(L"beta_corrupt.7z")
                                            : ServedFile("packages/beta.7z"));
  LoadAlphaBetaGamma("swap/beta.7z");
  const std::wstring betaPackage = ModuleOf(L"Beta").packageFile;
  if (!c.servedCorrupt) {
    // Already of the announced size, so the attempt does not fetch it.
    ASSERT_TRUE(CopyFileW(ProductFile(L"beta_corrupt.7z").c_str(), betaPackage.c_str(), FALSE));
  }

  Attempt first = RunAttempt();
  ASSERT_EQ(first.end, Attempt::End::DownloadFailed);
  EXPECT_EQ(first.failedName, L"Beta");
  EXPECT_EQ(first.Gets(), c.firstGets);
  EXPECT_TRUE(first.Of(WM_UI_EXTRACT_PROGRESS).empty());
  EXPECT_FALSE(Exists(InstallDir() + L"\\Alpha"));
  EXPECT_FALSE(Exists(betaPackage));
  EXPECT_FALSE(Exists(betaPackage + L".temp"));

  ServeCopy("swap/beta.7z", ServedFile("packages/beta.7z"));
  Attempt second = RunAttempt();
  ASSERT_EQ(second.end, Attempt::End::Finished);
  EXPECT_EQ(second.Gets(), (Paths{"swap/beta.7z", "packages/gamma.7z"}));
  EXPECT_EQ(second.RangeOf("swap/beta.7z"), "");  // afresh, not resumed
  ExpectAlphaBetaGammaInstalled();
}

INSTANTIATE_TEST_SUITE_P(
    Md5, CorruptPackageTest,
    ::testing::Values(CorruptCase{"served", true, {"packages/alpha.7z", "swap/beta.7z"}},
                      CorruptCase{"altered_on_disk", false, {"packages/alpha.7z"}}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return info.param.what; });

TEST_F(InstallRetryTest, ComponentConfigFileIsWrittenByTheFirstAttemptOnly) {
  // The first attempt fails at its first download, after writing the file.
  server_.SetRules(R"({"/install/packages/alpha.7z": {"status": 500}})");
  LoadAlphaBetaGamma();
  const std::string firstManifest = manifestText_;
  const std::wstring file = DataFolder() + L"\\widgets_config.nivo";
  ASSERT_TRUE(WriteFileBytes(file, BytesOf("an older product's file")));
  Attempt first = RunAttempt();
  ASSERT_EQ(first.end, Attempt::End::DownloadFailed);
  EXPECT_EQ(first.failedName, L"Alpha");
  EXPECT_EQ(TextOf(file), firstManifest);

  // The wizard fetches the manifest again (another one now) before it retries.
  Json::Value changed(Json::arrayValue);
  for (const char* name : {"alpha", "beta", "gamma"}) {
    std::string appPath = name;
    appPath[0] = static_cast<char>(toupper(appPath[0]));
    Json::Value c = Component(std::to_string(changed.size() + 1), appPath, name);
    c["widgetver"] = "1.1";
    changed.append(c);
  }
  server_.SetRules("{}");
  manifestText_ = ManifestText(changed);
  server_.Serve("/install/widgets_config.nivo", manifestText_);
  service_->RequestManifest();  // always true: the answer tells
  ASSERT_EQ(probe_->WaitFor(WM_UI_MANIFEST_RESULT).wParam, 1u);
  probe_->TakeReceived();
  ASSERT_EQ(service_->GetRawManifest(), BytesOf(manifestText_));
  for (const wchar_t* name : {L"Alpha", L"Beta", L"Gamma"}) Select(name);

  Attempt second = RunAttempt();
  ASSERT_EQ(second.end, Attempt::End::Finished);
  EXPECT_EQ(TextOf(file), firstManifest);
}

}  // namespace
}  // namespace nivora
