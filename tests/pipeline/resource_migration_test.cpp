// The resource migration's parts: which folder moves, its progress figure, and a file
// whose copy fails staying where it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "engine/install_service.h"
#include "engine/resource_migration.h"
#include "engine/service_messages.h"
#include "engine_test_fixture.h"

namespace nivora {
namespace {

// The percentage and the choice of the source folder are checked by plain calls over tables of
// cases. The moving itself runs on real folders: MigrateResourceFolder works through the old
// folder and reports to the service window, the pending messages are pumped, and only then are the
// reports taken from the probe. Both moving tests then compare what is left in the old folder with
// what arrived in the new one.
TEST(MigrationPercent, IsComputedInSinglePrecision) {
  // The fraction is cut off, not rounded: 2 of 3 is 66.67 and has to give 66. A total of 0 has to
  // give 0, since there is nothing to divide by.
  struct Case {
    int done, total, percent;
  };
  // Where single and double precision differ, the single-precision figure is taken:
  // 29/100 gives 28 in double precision, 53/100 gives 53.
  const Case cases[] = {{1, 3, 33},   {2, 3, 66},     {3, 3, 100},    {1, 4, 25},
                        {29, 100, 29}, {53, 100, 52}, {59, 100, 58}, {29, 50, 58},
                        {0, 7, 0},    {5, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(MigrationPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
  }
}

// A folder counts only when its found flag is set: the first row names two folders and still
// expects none. When both are found the legacy one wins. An empty source means that nothing is to
// be moved.
TEST(MigrationSource, IsAnAbsoluteEarlierFolderOtherThanTheNewOne) {
  struct Case {
    const char* what;
    bool legacyFound;
    std::wstring legacyFolder;
    bool previousFound;
    std::wstring previousFolder;
    std::wstring source;
  };
  const std::wstring now = L"D:\\Nivora\\Wallpapers";
  const Case cases[] = {
      {"no earlier installation", false, L"C:\\Old", false, L"C:\\Prev", L""},
      {"older generation", true, L"C:\\Old", false, L"", L"C:\\Old"},
      {"current generation", false, L"", true, L"C:\\Prev", L"C:\\Prev"},
      {"older generation first", true, L"C:\\Old", true, L"C:\\Prev", L"C:\\Old"},
      {"the new folder itself", true, now, false, L"", L""},
      {"the new folder in other letter case", false, L"", true, L"d:\\nivora\\WALLPAPERS", L""},
      {"no folder recorded", true, L"", false, L"", L""},
      {"relative", true, L"Wallpapers", false, L"", L""},
      {"relative to the drive root", false, L"", true, L"\\Wallpapers", L""},
      {"relative to a drive's working folder", true, L"C:Wallpapers", false, L"", L""},
  };
  // A new service for each row keeps the folders of one row from reaching the next.
  for (const Case& c : cases) {
    InstallService service;
    service.SetResourceDir(now);
    InstallServiceTestAccess::SetEarlierResourceFolders(service, c.legacyFound, c.legacyFolder,
                                                        c.previousFound, c.previousFolder);
    EXPECT_EQ(MigrationSource(service), c.source) << c.what;
  }
}

// The reports go to a service window, which forwards them to the probe.
class ResourceMigrationTest : public EngineTest {};

// One blocked file must not stop the rest: its neighbour still has to move, whichever of the two
// is handled first.
TEST_F(ResourceMigrationTest, FileWhoseCopyFailsStaysInTheOldFolder) {
  const std::wstring old = Path(L"old");
  const std::wstring now = Path(L"new");
  ASSERT_TRUE(WriteFileBytes(old + L"\\blocked.txt", BytesOf("keep me")));
  ASSERT_TRUE(WriteFileBytes(old + L"\\free.txt", BytesOf("move me")));
  // A folder of the file's name in the new folder makes its copy fail.
  ASSERT_TRUE(CreateFolderTree(now + L"\\blocked.txt"));

  auto service = StartService();
  MigrateResourceFolder(old, now, service->GetServiceWindow());
  // Pumping before taking lets reports still on their way through the service window reach the
  // probe.
  probe_->PumpPending();
  std::deque<UiMessage> received = probe_->TakeReceived();

  EXPECT_EQ(ReadFileBytes(old + L"\\blocked.txt"), BytesOf("keep me"));
  EXPECT_TRUE(IsFolder(now + L"\\blocked.txt"));
  EXPECT_EQ(ReadFileBytes(now + L"\\free.txt"), BytesOf("move me"));
  // The file has to be gone from the old folder, so this is a move and not just a copy.
  EXPECT_EQ(GetFileAttributesW((old + L"\\free.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  // Every item is reported, handled or not, so the bar still reaches its end.
  ASSERT_EQ(received.size(), 2u);
  std::vector<std::wstring> sources;
  for (size_t i = 0; i < received.size(); ++i) {
    EXPECT_EQ(received[i].message, static_cast<UINT>(WM_UI_MIGRATION_PROGRESS));
    const MigrationProgress& p = received[i].As<MigrationProgress>();
    EXPECT_EQ(p.done, static_cast<int>(i + 1));
    EXPECT_EQ(p.total, 2);
    // With two items each report adds 50: the first has to say 50 and the second 100, even though
    // one of the copies failed.
    EXPECT_EQ(p.percent, static_cast<int>((i + 1) * 50));
    EXPECT_EQ(p.destination, now);
    sources.push_back(p.source);
  }
  // The order in which a folder lists its files depends on the file system, so the names are
  // sorted before they are compared.
  std::sort(sources.begin(), sources.end());
  EXPECT_EQ(sources, (std::vector<std::wstring>{old + L"\\blocked.txt", old + L"\\free.txt"}));
}

TEST_F(ResourceMigrationTest, SubfolderOfAnExistingNameIsMergedWithoutLosingAFile) {
  const std::wstring old = Path(L"old");
  const std::wstring now = Path(L"new");
  ASSERT_TRUE(WriteFileBytes(old + L"\\one\\a.png", BytesOf("a")));
  ASSERT_TRUE(WriteFileBytes(old + L"\\one\\deep\\b.png", BytesOf("b")));
  ASSERT_TRUE(WriteFileBytes(old + L"\\one\\blocked.png", BytesOf("keep me")));
  ASSERT_TRUE(WriteFileBytes(now + L"\\one\\kept.png", BytesOf("kept")));
  ASSERT_TRUE(WriteFileBytes(now + L"\\one\\deep\\kept.png", BytesOf("kept deep")));
  // A folder stands where the file would go, which makes this one copy fail in the middle of the
  // merge.
  ASSERT_TRUE(CreateFolderTree(now + L"\\one\\blocked.png"));

  auto service = StartService();
  MigrateResourceFolder(old, now, service->GetServiceWindow());
  probe_->PumpPending();
  std::deque<UiMessage> received = probe_->TakeReceived();
  // Only the items directly in the old folder are counted. The subfolder is one item, so its
  // single report says 100 percent although it holds three files at different depths and one of
  // them stays behind.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].As<MigrationProgress>().source, old + L"\\one");
  EXPECT_EQ(received[0].As<MigrationProgress>().percent, 100);

  EXPECT_EQ(ReadFileBytes(now + L"\\one\\a.png"), BytesOf("a"));
  EXPECT_EQ(ReadFileBytes(now + L"\\one\\deep\\b.png"), BytesOf("b"));
  EXPECT_EQ(ReadFileBytes(now + L"\\one\\kept.png"), BytesOf("kept"));
  EXPECT_EQ(ReadFileBytes(now + L"\\one\\deep\\kept.png"), BytesOf("kept deep"));
  // The file that could not be copied stays, and so does the folder holding it.
  EXPECT_EQ(ReadFileBytes(old + L"\\one\\blocked.png"), BytesOf("keep me"));
  // This subfolder was emptied by the move and has to be removed, while its parent remains because
  // of the blocked file.
  EXPECT_FALSE(IsFolder(old + L"\\one\\deep"));
  EXPECT_EQ(GetFileAttributesW((old + L"\\one\\a.png").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace nivora
