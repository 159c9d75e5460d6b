// The resources of an earlier installation move into the new resource folder during
// the first attempt; its program folder goes after the downloads and before the
// extraction.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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

struct Generation {
  const char* what;
  const wchar_t* displayVersion;
};

void PrintTo(const Generation& c, std::ostream* os) { *os << c.what; }

class MigrationInstallTest : public PipelineTest,
                             public ::testing::WithParamInterface<Generation> {
 protected:
  // The records of an earlier installation whose program folder is the new install
  // folder and whose resource folder is resources.
  void RecordEarlierInstallation(const std::wstring& resources) {
    records_->SetUninstallValue(L"DisplayVersion", GetParam().displayVersion);
    records_->SetUninstallValue(L"UninstallString", InstallDir() + L"\\uninst.exe");
    records_->SetUninstallValue(L"InstallLocation", InstallDir() + L"\\");
    records_->SetProductValue(L"installBiZhiDir", resources + L"\\");
    ASSERT_TRUE(WriteFileBytes(InstallDir() + L"\\old.exe", BytesOf("old program")));
    ASSERT_TRUE(WriteFileBytes(InstallDir() + L"\\Fadeout\\old.ini", BytesOf("old")));
  }
  void LoadAlpha() {
    Json::Value manifest(Json::arrayValue);
    manifest.append(Component("1", "Alpha", "alpha"));
    LoadManifest(manifest);
    Select(L"Alpha");
  }
};

TEST_P(MigrationInstallTest, ResourcesMoveAndTheOldProgramFolderGoes) {
  const std::wstring old = Path(L"old resources");
  for (const wchar_t* file : {L"one\\a.png", L"two\\b.png", L"x.txt", L"y.txt"}) {
    ASSERT_TRUE(WriteFileBytes(old + L"\\" + file, BytesOf(WideToUtf8(file))));
  }
  // A same-named subfolder in the new folder is merged.
  ASSERT_TRUE(WriteFileBytes(ResourceDir() + L"\\one\\kept.png", BytesOf("kept")));
  RecordEarlierInstallation(old);
  LoadAlpha();
  ASSERT_TRUE(service_->IsLegacyFound() || service_->IsPreviousFound());

  Attempt attempt = RunAttempt();
  ASSERT_EQ(attempt.end, Attempt::End::Finished);

  // Folders first, then files, each item once; progress in single precision.
  std::vector<UiMessage> moves = attempt.Of(WM_UI_MIGRATION_PROGRESS);
  ASSERT_EQ(moves.size(), 4u);
  Names sources;
  for (size_t i = 0; i < moves.size(); ++i) {
    const MigrationProgress& p = moves[i].As<MigrationProgress>();
    EXPECT_EQ(attempt.messages[i].message, static_cast<UINT>(WM_UI_MIGRATION_PROGRESS));
    EXPECT_EQ(p.done, static_cast<int>(i + 1));
    EXPECT_EQ(p.total, 4);
    EXPECT_EQ(p.percent, static_cast<int>((i + 1) * 25));
    EXPECT_EQ(p.destination, ResourceDir());
    sources.push_back(p.source);
  }
  std::sort(sources.begin(), sources.begin() + 2);
  std::sort(sources.begin() + 2, sources.end());
  EXPECT_EQ(sources, (Names{old + L"\\one", old + L"\\two", old + L"\\x.txt", old + L"\\y.txt"}));

  EXPECT_EQ(TextOf(ResourceDir() + L"\\one\\a.png"), "one\\a.png");
  EXPECT_EQ(TextOf(ResourceDir() + L"\\one\\kept.png"), "kept");
  EXPECT_EQ(TextOf(ResourceDir() + L"\\two\\b.png"), "two\\b.png");
  EXPECT_EQ(TextOf(ResourceDir() + L"\\x.txt"), "x.txt");
  EXPECT_EQ(TextOf(ResourceDir() + L"\\y.txt"), "y.txt");
  std::vector<std::wstring> left;
  ListFolder(old, left, left);
  EXPECT_TRUE(left.empty());

  // The earlier program folder, which is the new install folder, was emptied before
  // the new files were unpacked into it.
  EXPECT_FALSE(Exists(InstallDir() + L"\\old.exe"));
  EXPECT_FALSE(Exists(InstallDir() + L"\\Fadeout"));
  EXPECT_EQ(TextOf(InstallDir() + L"\\Alpha\\alpha.ini"), "[alpha]\n");
}

TEST_P(MigrationInstallTest, SameResourceFolderMovesNothing) {
  ASSERT_TRUE(WriteFileBytes(ResourceDir() + L"\\mine\\a.png", BytesOf("a")));
  ASSERT_TRUE(WriteFileBytes(ResourceDir() + L"\\b.txt", BytesOf("b")));
  RecordEarlierInstallation(ResourceDir());
  LoadAlpha();

  Attempt attempt = RunAttempt();
  ASSERT_EQ(attempt.end, Attempt::End::Finished);
  EXPECT_TRUE(attempt.Of(WM_UI_MIGRATION_PROGRESS).empty());
  EXPECT_EQ(TextOf(ResourceDir() + L"\\mine\\a.png"), "a");
  EXPECT_EQ(TextOf(ResourceDir() + L"\\b.txt"), "b");
}

TEST_P(MigrationInstallTest, RetryDoesNotMigrateAgain) {
  const std::wstring old = Path(L"old resources");
  ASSERT_TRUE(WriteFileBytes(old + L"\\first.txt", BytesOf("1")));
  RecordEarlierInstallation(old);
  server_.SetRules(R"({"/install/packages/alpha.7z": {"status": 500}})");
  LoadAlpha();
  Attempt first = RunAttempt();
  ASSERT_EQ(first.end, Attempt::End::DownloadFailed);
  EXPECT_EQ(first.Of(WM_UI_MIGRATION_PROGRESS).size(), 1u);

  // What appears in the old folder after the first attempt stays there.
  ASSERT_TRUE(WriteFileBytes(old + L"\\later.txt", BytesOf("2")));
  server_.SetRules("{}");
  Attempt second = RunAttempt();
  ASSERT_EQ(second.end, Attempt::End::Finished);
  EXPECT_TRUE(second.Of(WM_UI_MIGRATION_PROGRESS).empty());
  EXPECT_TRUE(Exists(old + L"\\later.txt"));
  EXPECT_TRUE(Exists(ResourceDir() + L"\\first.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    EarlierInstallation, MigrationInstallTest,
    ::testing::Values(Generation{"older_generation", L"1.8.2"},
                      Generation{"current_generation", L"2.0.0"}),
    [](const ::testing::TestParamInfo<Generation>& info) { return info.param.what; });

}  // namespace
}  // namespace nivora
