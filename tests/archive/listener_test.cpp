// What an extraction tells its listener, and how the listener's answers steer it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/progress_callback.h"
#include "archive/sevenzip_extractor.h"
#include "common/files.h"
#include "fixtures.h"

namespace SevenZip {
namespace {

using archivetest::ArchivePath;
using archivetest::CaseFolder;
using archivetest::FilesOf;
using archivetest::PayloadFolder;
using archivetest::TreeOf;

// Records what the extractor reports and steers it through four settable answers. The defaults let
// an extraction run to its end, so each test changes just the one answer it is about and then
// reads the recorded calls.
class RecordingListener : public ProgressCallback {
 public:
  bool OnItemCount(uint32_t count) override {
    itemCount = count;
    return wantList;
  }
  bool OnItemList(const std::vector<std::wstring>& paths, const std::vector<uint64_t>& sizes) override {
    listedPaths = paths;
    listedSizes = sizes;
    return acceptList;
  }
  void OnTotal(const std::wstring&, uint64_t bytes) override { total = bytes; }
  // Keeps the largest figure seen, so the result doesn't depend on how often or in what order
  // progress is reported.
  void OnRatio(uint64_t, uint64_t produced) override { ratioProduced = std::max(ratioProduced, produced); }
  void OnFileDone(const std::wstring& target, uint64_t) override { done.push_back(target); }
  void OnDone(const std::wstring& path) override { ends.push_back(path); }
  // The item is recorded before the answer is worked out, so a refused item is still the last
  // entry of started.
  bool OnFileStart(const std::wstring& folder, const std::wstring& item) override {
    startFolders.push_back(folder);
    started.push_back(item);
    // The null test must come first: comparing a std::wstring with a null pointer is undefined.
    // With both sides set, the comparison is by text, not by address.
    return !refuseStart || item != refuseStart;
  }
  // Answers by size alone, after recording the target. With refuseCheckOfSize at 10, a 10-byte
  // item is refused whatever its name.
  bool OnFileCheck(const std::wstring& target, uint64_t size) override {
    checked.push_back(target);
    return size != refuseCheckOfSize;
  }

  bool wantList = true;
  bool acceptList = true;
  const wchar_t* refuseStart = nullptr;
  // No real item has this size, so by default no check is refused.
  uint64_t refuseCheckOfSize = UINT64_MAX;

  uint32_t itemCount = 0;
  std::vector<std::wstring> listedPaths;
  std::vector<uint64_t> listedSizes;
  uint64_t total = 0;
  uint64_t ratioProduced = 0;
  std::vector<std::wstring> startFolders, started, checked, done, ends;
};

// Runs one extraction without a password and hands back its result code, 0 for success. The
// extractor lives only for this call, while the listener belongs to the test and is read
// afterwards.
int32_t ExtractWith(const std::wstring& archive, const std::wstring& destination,
                    RecordingListener& listener) {
  SevenZipExtractor extractor;
  extractor.SetArchivePath(ArchivePath(archive));
  return extractor.Extract(destination, &listener, nullptr);
}

// Every target is the destination, exactly one separator and the item path.
TEST(ExtractListener, ReportsEveryItemWithOneSeparatorAfterTheDestination) {
  const struct {
    const wchar_t* tag;
    const wchar_t* ending;
    const wchar_t* separator;
  } cases[] = {{L"none", L"", L"\\"}, {L"backslash", L"\\", L"\\"}, {L"slash", L"/", L"/"}};
  for (const auto& c : cases) {
    std::wstring folder = CaseFolder(c.tag, false);
    RecordingListener listener;
    ASSERT_EQ(ExtractWith(L"7z_default.7z", folder + c.ending, listener), 0);

    std::set<std::wstring> tree = TreeOf(PayloadFolder());
    // The count, the list and the finished items all cover folders as well as files, hence the
    // comparison with the whole tree.
    EXPECT_EQ(listener.itemCount, tree.size());
    ASSERT_EQ(listener.listedPaths.size(), tree.size());
    ASSERT_EQ(listener.done.size(), tree.size());
    // Both lists are in call order, so this also shows that each checked item was then reported
    // done, in the same sequence.
    EXPECT_EQ(listener.checked, listener.done);
    std::wstring prefix = folder + c.separator;
    for (const std::wstring& target : listener.done) {
      // Has to be an ASSERT: the lines below index the target at the prefix length, which needs a
      // target at least that long.
      ASSERT_EQ(target.compare(0, prefix.size(), prefix), 0) << ::testing::PrintToString(target);
      EXPECT_NE(target[prefix.size()], L'\\');
      EXPECT_NE(target[prefix.size()], L'/');
      std::wstring item = target.substr(prefix.size());
      // Folders in the tree carry a trailing backslash that the reported target lacks, so both
      // spellings are tried.
      EXPECT_TRUE(tree.count(item) || tree.count(item + L"\\")) << ::testing::PrintToString(item);
    }
    std::set<std::wstring> files = FilesOf(PayloadFolder());
    // Starts are reported for files only. Comparing sets ignores the order of the calls and any
    // repeats.
    EXPECT_EQ(std::set<std::wstring>(listener.started.begin(), listener.started.end()), files);
    for (const std::wstring& startFolder : listener.startFolders) EXPECT_EQ(startFolder, prefix);
    // listedPaths and listedSizes are parallel: index i means the same item in both. Folders are
    // passed over, since only files have a size to compare.
    for (size_t i = 0; i < listener.listedPaths.size(); ++i) {
      if (!files.count(listener.listedPaths[i])) continue;
      EXPECT_EQ(listener.listedSizes[i],
                static_cast<uint64_t>(nivora::FileSizeOf(archivetest::PayloadFile(listener.listedPaths[i]))));
    }
    EXPECT_GT(listener.total, 0u);
    EXPECT_GT(listener.ratioProduced, 0u);
    ASSERT_FALSE(listener.ends.empty());
    EXPECT_EQ(listener.ends.back(), ArchivePath(L"7z_default.7z"));
  }
}

// An item stored with an empty name is not written and is not reported as a finished
// item: its target would be the destination folder itself.
TEST(ExtractListener, ItemWithEmptyNameIsSkipped) {
  std::wstring folder = CaseFolder(L"out");
  RecordingListener listener;
  EXPECT_EQ(ExtractWith(L"empty_name.zip", folder, listener), 0);
  EXPECT_EQ(TreeOf(folder), std::set<std::wstring>{L"ok.txt"});
  // The nameless item is still offered to OnFileStart, ahead of ok.txt; it drops out only after
  // that question.
  EXPECT_EQ(listener.started, (std::vector<std::wstring>{L"", L"ok.txt"}));
  EXPECT_EQ(listener.done, std::vector<std::wstring>{folder + L"\\ok.txt"});
  EXPECT_EQ(listener.ends.back(), ArchivePath(L"empty_name.zip"));
}

TEST(ExtractListener, DeclinedListEndsBeforeAnythingIsWritten) {
  std::wstring folder = CaseFolder(L"out");
  RecordingListener listener;
  // Declining the list is a normal way to stop, not an error: the result is still 0, although no
  // item is started.
  listener.acceptList = false;
  EXPECT_EQ(ExtractWith(L"7z_default.7z", folder, listener), 0);
  EXPECT_FALSE(listener.listedPaths.empty());
  EXPECT_TRUE(listener.started.empty());
  EXPECT_TRUE(TreeOf(folder).empty());
}

TEST(ExtractListener, NoListWhenTheCountIsNotAnswered) {
  std::wstring folder = CaseFolder(L"out");
  RecordingListener listener;
  // A false answer to the count only suppresses the list. Unlike a declined list, it lets the
  // extraction go on and unpack every file.
  listener.wantList = false;
  EXPECT_EQ(ExtractWith(L"zip_deflate.zip", folder, listener), 0);
  EXPECT_GT(listener.itemCount, 0u);
  EXPECT_TRUE(listener.listedPaths.empty());
  EXPECT_EQ(FilesOf(folder), FilesOf(PayloadFolder()));
}

TEST(ExtractListener, RefusalsAbortTheExtraction) {
  {
    std::wstring folder = CaseFolder(L"start");
    RecordingListener listener;
    listener.refuseStart = L"readme.txt";
    EXPECT_EQ(ExtractWith(L"zip_store.zip", folder, listener), E_FAIL);
    // A refusal at the start comes before the file is created, so nothing may be left on disk
    // under that name.
    EXPECT_EQ(GetFileAttributesW((folder + L"\\readme.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    // The refused item is the last one asked about, which shows that the extraction didn't move on
    // to another.
    EXPECT_EQ(listener.started.back(), L"readme.txt");
  }
  {
    std::wstring folder = CaseFolder(L"check");
    RecordingListener listener;
    // The listener can refuse by size only, so the size of this payload file picks the item. The
    // comparison with checked.back() below confirms that this file was the one refused, and that
    // no check followed it.
    listener.refuseCheckOfSize =
        static_cast<uint64_t>(nivora::FileSizeOf(archivetest::PayloadFile(L"sub\\blob.bin")));
    EXPECT_EQ(ExtractWith(L"zip_store.zip", folder, listener), E_FAIL);
    ASSERT_FALSE(listener.checked.empty());
    EXPECT_EQ(listener.checked.back(), folder + L"\\sub\\blob.bin");
    // The refused item stays written but is not reported done.
    EXPECT_TRUE(std::find(listener.done.begin(), listener.done.end(), listener.checked.back()) ==
                listener.done.end());
  }
}

}  // namespace
}  // namespace SevenZip
