// ExtractArchiveFile and SevenZipExtractor::Extract on real packages: every method the
// packages may use, every format, replaced files, reused folders, failures.
#include <gtest/gtest.h>

#include <string>

#include "archive/all_test_7z.h"
#include "archive/sevenzip_extractor.h"
#include "common/files.h"
#include "fixtures.h"
#include "stdout_capture.h"

namespace SevenZip {
namespace {

using archivetest::ArchivePath;
using archivetest::CaseFolder;
using archivetest::FilesOf;
using archivetest::PayloadFile;
using archivetest::PayloadFolder;
using archivetest::TreeOf;

// FILETIME has no comparison operator, so both halves are compared; equality is exact to 100
// nanoseconds.
bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Comparing the two sets of names first catches extra files as well as missing ones; the loop then
// compares contents. Empty folders don't show up here, so a test that cares about them has to
// compare TreeOf as well.
void ExpectPayloadFiles(const std::wstring& destination, const std::wstring& archive) {
  EXPECT_EQ(FilesOf(destination), FilesOf(PayloadFolder())) << archive;
  for (const std::wstring& file : FilesOf(PayloadFolder())) {
    EXPECT_EQ(nivora::ReadFileBytes(destination + L"\\" + file),
              nivora::ReadFileBytes(PayloadFile(file)))
        << archive << " " << ::testing::PrintToString(file);
  }
}

// Packages made by `7z a` with its defaults (BCJ on the executable), -mx9 (BCJ2) and
// other methods and filters, zip with every usual method, and Wine's cabarc.
TEST(ExtractArchiveFile, UnpacksEveryMethodAndFormatCompletely) {
  const struct {
    const wchar_t* archive;
    bool keepsEmptyFolders;
  } cases[] = {
      {L"7z_default.7z", true},  {L"7z_mx9.7z", true},        {L"7z_lzma.7z", true},
      {L"7z_ppmd.7z", true},     {L"7z_bzip2.7z", true},      {L"7z_deflate.7z", true},
      {L"7z_deflate64.7z", true}, {L"7z_delta.7z", true},     {L"7z_arm64.7z", true},
      {L"7z_copy.7z", true},     {L"zip_deflate.zip", true},  {L"zip_store.zip", true},
      {L"zip_deflate64.zip", true}, {L"zip_bzip2.zip", true}, {L"zip_lzma.zip", true},
      {L"pkg.cab", false},
  };
  for (const auto& c : cases) {
    // The folder is not created beforehand, so the extraction has to make the destination itself.
    std::wstring destination = CaseFolder(c.archive, false);
    all_test_7z extractor;
    ASSERT_TRUE(extractor.ExtractArchiveFile(ArchivePath(c.archive), destination)) << c.archive;
    ExpectPayloadFiles(destination, c.archive);
    // A cabinet stores files only, and folders arise from the item paths. The empty folder of the
    // payload therefore can't come back from pkg.cab, and only the other archives are held to the
    // full tree.
    if (c.keepsEmptyFolders) {
      EXPECT_EQ(TreeOf(destination), TreeOf(PayloadFolder())) << c.archive;
    }
  }
}

TEST(ExtractArchiveFile, SevenZipItemsGetTheStoredModifiedTime) {
  std::wstring destination = CaseFolder(L"out");
  ASSERT_TRUE(all_test_7z().ExtractArchiveFile(ArchivePath(L"7z_default.7z"), destination));
  for (const std::wstring& file : FilesOf(destination)) {
    FILETIME written;
    ASSERT_TRUE(archivetest::LastWriteTimeOf(destination + L"\\" + file, written));
    // Exact equality is possible because 7z stores times as FILETIME values. The DOS time of a zip
    // item counts in steps of two seconds and could not hold the seconds value 7 of the payload
    // time.
    EXPECT_TRUE(SameTime(written, archivetest::PayloadTime())) << ::testing::PrintToString(file);
  }
}

// lzma streams carry no name, nor does a 7z item packed from standard input.
TEST(ExtractArchiveFile, NamelessItemsBecomeContentFile) {
  // The second column names the payload file whose bytes the nameless item must hold.
  const struct {
    const wchar_t* archive;
    const wchar_t* packed;
  } cases[] = {{L"xz.lzma", L"bin\\tool.exe"}, {L"sdk.lzma", L"bin\\tool.exe"},
               {L"sdk.lzma86", L"bin\\tool.exe"}, {L"stdin.7z", L"readme.txt"}};
  for (const auto& c : cases) {
    std::wstring destination = CaseFolder(c.archive);
    ASSERT_TRUE(all_test_7z().ExtractArchiveFile(ArchivePath(c.archive), destination)) << c.archive;
    // Comparing the whole tree also proves that no second file or folder was made beside the item.
    EXPECT_EQ(TreeOf(destination), std::set<std::wstring>{L"[Content]"}) << c.archive;
    EXPECT_EQ(nivora::ReadFileBytes(destination + L"\\[Content]"),
              nivora::ReadFileBytes(PayloadFile(c.packed)))
        << c.archive;
  }
}

TEST(ExtractArchiveFile, ReplacesAnOldFileAndStampsTheArchiveTime) {
  std::wstring destination = CaseFolder(L"out");
  std::wstring old = destination + L"\\readme.txt";
  // Were the old file overwritten in place without being cut to the new length, the tail of this
  // text would stay behind and the byte comparison below would fail.
  std::string oldText = "an older and longer readme that must disappear completely";
  ASSERT_TRUE(nivora::WriteFileBytes(old, nivora::Bytes(oldText.begin(), oldText.end())));
  // The old stamp differs from the payload time, so the time read back afterwards can only match
  // if the extraction set it.
  ASSERT_TRUE(archivetest::SetLastWriteTime(old, archivetest::MakeTime(2010, 1, 2)));

  ASSERT_TRUE(all_test_7z().ExtractArchiveFile(ArchivePath(L"7z_default.7z"), destination));
  EXPECT_EQ(nivora::ReadFileBytes(old), nivora::ReadFileBytes(PayloadFile(L"readme.txt")));
  FILETIME written;
  ASSERT_TRUE(archivetest::LastWriteTimeOf(old, written));
  EXPECT_TRUE(SameTime(written, archivetest::PayloadTime()));
}

TEST(ExtractArchiveFile, ReplacesAFolderStandingWhereAFileGoes) {
  std::wstring destination = CaseFolder(L"out");
  // The file inside makes the folder non-empty. Windows removes a folder only when it is empty, so
  // replacing it takes more than a single delete.
  ASSERT_TRUE(nivora::WriteFileBytes(destination + L"\\readme.txt\\inner.txt", nivora::Bytes(3, 'x')));
  ASSERT_TRUE(all_test_7z().ExtractArchiveFile(ArchivePath(L"7z_default.7z"), destination));
  EXPECT_FALSE(nivora::IsFolder(destination + L"\\readme.txt"));
  EXPECT_EQ(nivora::ReadFileBytes(destination + L"\\readme.txt"),
            nivora::ReadFileBytes(PayloadFile(L"readme.txt")));
}

TEST(ExtractArchiveFile, ReusesExistingFoldersAndKeepsTheirTimes) {
  std::wstring destination = CaseFolder(L"out");
  std::wstring sub = destination + L"\\sub";
  std::wstring empty = destination + L"\\emptydir";
  // The archive holds no keep.txt, so its survival shows that an existing folder is merged with
  // the archive's files and not emptied first.
  ASSERT_TRUE(nivora::WriteFileBytes(sub + L"\\keep.txt", nivora::Bytes(4, 'k')));
  ASSERT_TRUE(nivora::CreateFolderTree(empty));
  FILETIME earlier = archivetest::MakeTime(2015, 6, 7);
  // This folder receives no files, so nothing but an explicit stamp would change its time. 2015
  // differs from the archive's 2021, which makes such a stamp visible.
  ASSERT_TRUE(archivetest::SetLastWriteTime(empty, earlier));
  ASSERT_TRUE(SetFileAttributesW(empty.c_str(), FILE_ATTRIBUTE_HIDDEN));
  // Confirms that the hidden bit really took hold; otherwise the last check of this test would
  // pass without the extraction having changed anything.
  ASSERT_TRUE(GetFileAttributesW(empty.c_str()) & FILE_ATTRIBUTE_HIDDEN);

  ASSERT_TRUE(all_test_7z().ExtractArchiveFile(ArchivePath(L"7z_default.7z"), destination));
  EXPECT_EQ(nivora::ReadFileBytes(sub + L"\\keep.txt"), nivora::Bytes(4, 'k'));
  EXPECT_EQ(nivora::ReadFileBytes(sub + L"\\blob.bin"), nivora::ReadFileBytes(PayloadFile(L"sub\\blob.bin")));
  FILETIME kept;
  ASSERT_TRUE(archivetest::LastWriteTimeOf(empty, kept));
  EXPECT_TRUE(SameTime(kept, earlier));
  // The archive's attributes (a plain folder) replace the hidden one.
  EXPECT_EQ(GetFileAttributesW(empty.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(ExtractArchiveFile, AcceptsDestinationWithOrWithoutTrailingSeparator) {
  const struct {
    const wchar_t* tag;
    const wchar_t* ending;
  } cases[] = {{L"none", L""}, {L"backslash", L"\\"}, {L"slash", L"/"}};
  // The ending is added only for the extraction; the check uses the plain folder, so all three
  // spellings must lead to the same place.
  for (const auto& c : cases) {
    std::wstring folder = CaseFolder(c.tag, false);
    ASSERT_TRUE(all_test_7z().ExtractArchiveFile(ArchivePath(L"zip_deflate.zip"), folder + c.ending))
        << ::testing::PrintToString(folder + c.ending);
    ExpectPayloadFiles(folder, L"zip_deflate.zip");
  }
}

TEST(ExtractArchiveFile, WritesNothingForAFileOfNoFormat) {
  std::wstring destination = CaseFolder(L"out", false);
  EXPECT_FALSE(all_test_7z().ExtractArchiveFile(ArchivePath(L"unknown.bin"), destination));
  EXPECT_FALSE(nivora::IsFolder(destination));
  // IsFolder alone would also be false for a plain file of that name; this check requires that
  // nothing exists at the path.
  EXPECT_EQ(GetFileAttributesW(destination.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The two failures are told apart: a file that can't be opened gives kArchiveNotOpened, one that
// opens but matches no format gives S_FALSE. S_FALSE is 1, a success code to SUCCEEDED(), so
// callers of Extract must compare with zero.
TEST(ExtractArchiveFile, FailureCodes) {
  std::wstring destination = CaseFolder(L"out");
  const struct {
    const wchar_t* archive;
    int32_t expected;
  } cases[] = {
      {L"no such archive.7z", kArchiveNotOpened},
      {L"unknown.bin", S_FALSE},
  };
  for (const auto& c : cases) {
    SevenZipExtractor extractor;
    extractor.SetArchivePath(ArchivePath(c.archive));
    EXPECT_EQ(extractor.Extract(destination, nullptr, nullptr), c.expected) << c.archive;
  }
  // The archive is a good one here, so the destination alone causes the failure. Any non-zero code
  // will do; no particular one is promised.
  SevenZipExtractor noDestination;
  noDestination.SetArchivePath(ArchivePath(L"7z_default.7z"));
  EXPECT_NE(noDestination.Extract(L"", nullptr, nullptr), 0);
  EXPECT_TRUE(TreeOf(destination).empty());
}

// A stored file whose bytes were changed fails its CRC: the package is damaged and the
// extraction must not report success.
TEST(ExtractArchiveFile, DamagedDataFailsTheExtraction) {
  std::wstring destination = CaseFolder(L"out");
  EXPECT_FALSE(all_test_7z().ExtractArchiveFile(ArchivePath(L"corrupt.7z"), destination));
  SevenZipExtractor extractor;
  extractor.SetArchivePath(ArchivePath(L"corrupt.7z"));
  // The second run gets its own folder, so nothing the first run left can influence it. It shows
  // the code behind the plain false: the Win32 CRC error wrapped as an HRESULT.
  EXPECT_EQ(extractor.Extract(CaseFolder(L"again"), nullptr, nullptr),
            static_cast<int32_t>(HRESULT_FROM_WIN32(ERROR_CRC)));
}

TEST(ExtractArchiveFile, FolderThatCannotBeCreatedGives1631) {
  std::wstring destination = CaseFolder(L"out");
  // A file where the item's folder must go.
  ASSERT_TRUE(nivora::WriteFileBytes(destination + L"\\sub", nivora::Bytes(1, 'f')));
  SevenZipExtractor extractor;
  extractor.SetArchivePath(ArchivePath(L"blocked.7z"));
  // The log goes to a sibling of the destination, so the capture file doesn't appear in the tree
  // compared at the end.
  archivetest::StdoutCapture capture(CaseFolder(L"log") + L"\\stdout.txt");
  EXPECT_EQ(extractor.Extract(destination, nullptr, nullptr), kFolderNotCreated);
  std::string output = capture.Finish();
  EXPECT_NE(output.find(u8"创建目录失败:"), std::string::npos) << output;
  // The entry has no ending backslash, so the blocking file is still a file: it was neither
  // replaced by a folder nor joined by other items.
  EXPECT_EQ(TreeOf(destination), std::set<std::wstring>{L"sub"});
}

// 300 characters below the destination: beyond a 260-character buffer. Either the
// system takes the long path and the file is complete, or the extraction fails; it never
// writes a wrong or partial file and never crashes.
TEST(ExtractArchiveFile, LongItemPathsAreSafe) {
  std::wstring destination = CaseFolder(L"out");
  bool extracted = all_test_7z().ExtractArchiveFile(ArchivePath(L"long_path.7z"), destination);
  // Three folder names of 100 letters, three separators and "file.txt" make 311 characters, to
  // which the destination's own length is added.
  std::wstring file = destination + L"\\" + std::wstring(100, L'a') + L"\\" +
                      std::wstring(100, L'b') + L"\\" + std::wstring(100, L'c') + L"\\file.txt";
  ASSERT_GT(file.size(), 260u);
  if (extracted) {
    EXPECT_EQ(nivora::ReadFileBytes(file), nivora::Bytes({'d', 'e', 'e', 'p', '\n'}));
  } else {
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

TEST(ExtractArchiveFile, TracesEachItemOnStandardOutput) {
  std::wstring destination = CaseFolder(L"out");
  archivetest::StdoutCapture capture(CaseFolder(L"log") + L"\\stdout.txt");
  ASSERT_TRUE(all_test_7z().ExtractArchiveFile(ArchivePath(L"7z_default.7z"), destination));
  std::string output = capture.Finish();
  // Copies each wide character into one byte, which keeps the text intact only for ASCII. The
  // Chinese item name below is therefore given as a UTF-8 literal instead.
  std::string folder(destination.begin(), destination.end());  // ASCII scratch path
  for (const char* line : {"FileBegin:", "FileDone:"}) {
    // The line break belongs to the search text, so the path must end right there and a longer
    // name starting the same way doesn't count.
    EXPECT_NE(output.find(line + folder + "\\readme.txt\n"), std::string::npos) << output;
  }
  EXPECT_NE(output.find("DirBegin:" + folder + "\\emptydir\n"), std::string::npos) << output;
  EXPECT_NE(output.find("FileDone:" + folder + u8"\\资源\\说明.txt\n"), std::string::npos) << output;
}

}  // namespace
}  // namespace SevenZip
