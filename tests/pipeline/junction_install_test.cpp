// Junctions in the folders an attempt writes: at the install or the resource folder,
// inside them, at the earlier installation's resource folder, at a file of the data
// folder. Nothing is written where they lead, and where the attempt cannot go on the
// wizard is asked as after any failed attempt.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "engine/service_messages.h"
#include "junction.h"
#include "pipeline_fixture.h"

namespace nivora {
namespace {

using Names = std::vector<std::wstring>;

class JunctionInstallTest : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    // Stands for the all-users Startup folder, the Windows folder and the like.
    ASSERT_TRUE(WriteFileBytes(Elsewhere() + L"\\keep.txt", BytesOf("keep")));
    ASSERT_TRUE(WriteFileBytes(Elsewhere() + L"\\inner\\keep.ini", BytesOf("keep")));
  }

  std::wstring Elsewhere() const { return Path(L"elsewhere"); }
  // Everything below Elsewhere, relative; it must stay as SetUp made it.
  std::set<std::wstring> ElsewhereEntries() const {
    std::set<std::wstring> entries;
    std::vector<std::wstring> pending{Elsewhere()};
    while (!pending.empty()) {
      const std::wstring folder = pending.back();
      pending.pop_back();
      std::vector<std::wstring> folders, files;
      ListFolder(folder, folders, files);
      for (const std::wstring& f : folders) pending.push_back(f);
      for (const std::wstring& f : folders) entries.insert(f.substr(Elsewhere().size()));
      for (const std::wstring& f : files) entries.insert(f.substr(Elsewhere().size()));
    }
    return entries;
  }
  void ExpectNothingWrittenElsewhere() const {
    EXPECT_EQ(ElsewhereEntries(),
              (std::set<std::wstring>{L"\\keep.txt", L"\\inner", L"\\inner\\keep.ini"}));
    EXPECT_EQ(TextOf(Elsewhere() + L"\\keep.txt"), "keep");
  }
  void LoadAlphaAndBeta() {
    Json::Value manifest(Json::arrayValue);
    manifest.append(Component("1", "Alpha", "alpha"));
    manifest.append(Component("2", "Beta", "beta"));
    LoadManifest(manifest);
    Select(L"Alpha");
    Select(L"Beta");
  }
};

TEST_F(JunctionInstallTest, InsideTheInstallFolderItIsNotUnpackedThrough) {
  LoadAlphaAndBeta();
  ASSERT_TRUE(CreateFolderTree(InstallDir()));
  ASSERT_TRUE(MakeJunction(InstallDir() + L"\\Beta", Elsewhere()));

  Attempt first = RunAttempt();
  ASSERT_EQ(first.end, Attempt::End::ExtractFailed);
  EXPECT_EQ(first.failedName, L"Beta");
  ExpectNothingWrittenElsewhere();

  ASSERT_TRUE(RemoveJunction(InstallDir() + L"\\Beta"));
  Attempt second = RunAttempt();
  ASSERT_EQ(second.end, Attempt::End::Finished);
  EXPECT_TRUE(second.Gets().empty());  // a passing cause: the package stayed
  EXPECT_EQ(TextOf(InstallDir() + L"\\Beta\\beta.ini"), "[beta]\n");
  ExpectNothingWrittenElsewhere();
}

// The install or the resource folder itself is a junction.
struct FolderCase {
  const char* what;
  bool installFolder;  // else the resource folder; the install folder is made only
                       // after the downloads
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.what; }

class JunctionAtFolderTest : public JunctionInstallTest,
                             public ::testing::WithParamInterface<FolderCase> {};

TEST_P(JunctionAtFolderTest, NothingGoesThereAndTheWizardAsks) {
  const FolderCase& c = GetParam();
  const std::wstring folder = c.installFolder ? InstallDir() : ResourceDir();
  LoadManifest(Product());
  Select(L"WallPaper");
  ASSERT_TRUE(CreateFolderTree(folder.substr(0, folder.rfind(L'\\'))));
  ASSERT_TRUE(MakeJunction(folder, Elsewhere()));

  Attempt first = RunAttempt();
  ASSERT_EQ(first.end, Attempt::End::ExtractFailed);
  EXPECT_EQ(first.failedName, L"");
  EXPECT_EQ(first.ExtractedNames(), (Names{L""}));  // the only report: the question
  EXPECT_EQ(first.Gets().empty(), !c.installFolder);
  ExpectNothingWrittenElsewhere();

  ASSERT_TRUE(RemoveJunction(folder));
  Attempt second = RunAttempt();
  ASSERT_EQ(second.end, Attempt::End::Finished);
  EXPECT_TRUE(Exists(InstallDir() + L"\\Portal.exe"));
  EXPECT_TRUE(Exists(ResourceDir() + L"\\default_paper\\theme.nivo"));
  ExpectNothingWrittenElsewhere();
}

INSTANTIATE_TEST_SUITE_P(
    Folders, JunctionAtFolderTest,
    ::testing::Values(FolderCase{"resource_folder", false}, FolderCase{"install_folder", true}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.what; });

TEST_F(JunctionInstallTest, AtTheDefaultWallpapersFolderItIsNotUnpackedThrough) {
  LoadManifest(Product());
  Select(L"WallPaper");
  ASSERT_TRUE(CreateFolderTree(ResourceDir()));
  ASSERT_TRUE(MakeJunction(ResourceDir() + L"\\default_paper", Elsewhere()));

  Attempt attempt = RunAttempt();
  ASSERT_EQ(attempt.end, Attempt::End::Finished);  // the wallpaper's failure is ignored
  ExpectNothingWrittenElsewhere();
}

TEST_F(JunctionInstallTest, AtTheEarlierResourceFolderNothingMoves) {
  const std::wstring earlier = Path(L"old resources");
  ASSERT_TRUE(MakeJunction(earlier, Elsewhere()));
  records_->SetUninstallValue(L"DisplayVersion", L"2.0.0");
  records_->SetUninstallValue(L"UninstallString", InstallDir() + L"\\uninst.exe");
  records_->SetUninstallValue(L"InstallLocation", InstallDir() + L"\\");
  records_->SetProductValue(L"installBiZhiDir", earlier + L"\\");
  ASSERT_TRUE(WriteFileBytes(InstallDir() + L"\\Alpha\\old.ini", BytesOf("old")));
  Json::Value manifest(Json::arrayValue);
  manifest.append(Component("1", "Alpha", "alpha"));
  LoadManifest(manifest);
  Select(L"Alpha");
  ASSERT_TRUE(service_->IsPreviousFound());

  Attempt attempt = RunAttempt();
  ASSERT_EQ(attempt.end, Attempt::End::Finished);
  EXPECT_TRUE(attempt.Of(WM_UI_MIGRATION_PROGRESS).empty());
  EXPECT_FALSE(Exists(ResourceDir() + L"\\keep.txt"));
  EXPECT_FALSE(Exists(ResourceDir() + L"\\inner"));
  ExpectNothingWrittenElsewhere();
}

TEST_F(JunctionInstallTest, AtAnExtraFileOfTheDataFolderItIsNotWrittenThrough) {
  LoadManifest(Product());
  ASSERT_TRUE(MakeJunction(DataFolder() + L"\\portal_config.json", Elsewhere() + L"\\keep.txt"));

  Attempt attempt = RunAttempt();
  ASSERT_EQ(attempt.end, Attempt::End::DownloadFailed);
  EXPECT_EQ(attempt.failedName, L"Main");
  ExpectNothingWrittenElsewhere();
}

}  // namespace
}  // namespace nivora
