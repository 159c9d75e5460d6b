/*
 * Exercises the file helpers against the real file system: writing, reading, listing, moving and
 * deleting, then temporary names and folders. The fixture gives each of its tests a folder named
 * after the test, and paths are built below it. Failures are expected as return values: false, a
 * size of 0 or empty bytes. The temporary file tests work outside that folder, so they delete by
 * hand.
 */
#include "common/files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "common/handles.h"
#include "common/paths.h"
#include "support/test_env.h"

namespace nivora {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests with different names get different folders, so what one leaves behind can't disturb
    // another.
    root_ = testenv::ScratchFolder() + L"\\" +
            Utf8ToWideName(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(CreateFolderTree(root_));
  }
  // Widens character by character, without decoding. That is enough for test names, which are
  // plain ASCII identifiers.
  static std::wstring Utf8ToWideName(const char* name) {
    return std::wstring(name, name + strlen(name));
  }
  std::wstring Path(const std::wstring& relative) const { return root_ + L"\\" + relative; }
  static Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

  std::wstring root_;
};

TEST_F(FilesTest, WriteCreatesParentsReplacesAndReadsBack) {
  std::wstring file = Path(L"a\\b\\c\\data.bin");
  ASSERT_TRUE(WriteFileBytes(file, BytesOf("first content")));
  // The second text is shorter on purpose. Were the file overwritten without being cut, its size
  // would stay at the 13 bytes of the first text instead of 6.
  ASSERT_TRUE(WriteFileBytes(file, BytesOf("second")));
  EXPECT_EQ(FileSizeOf(file), 6);
  EXPECT_EQ(ReadFileBytes(file), BytesOf("second"));

  ASSERT_TRUE(WriteFileBytes(Path(L"empty.bin"), Bytes()));
  EXPECT_EQ(FileSizeOf(Path(L"empty.bin")), 0);
  EXPECT_TRUE(ReadFileBytes(Path(L"empty.bin")).empty());
  // A missing file gives the same answers as an empty one, so a caller can't tell the two apart by
  // size or content.
  EXPECT_EQ(FileSizeOf(Path(L"missing.bin")), 0);
  EXPECT_TRUE(ReadFileBytes(Path(L"missing.bin")).empty());
  // A folder in the way of the file: it cannot be opened.
  ASSERT_TRUE(CreateFolderTree(Path(L"dir")));
  EXPECT_FALSE(WriteFileBytes(Path(L"dir"), BytesOf("x")));
}

// A file of this size that takes no room: its end is set, nothing is written.
bool MakeSparseFile(const std::wstring& path, int64_t size) {
  // CREATE_ALWAYS lets the second size replace the file of the first. The handle shares nothing,
  // so it must be closed before the file can be read; that happens when the function returns.
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER end;
  end.QuadPart = size;
  // Moving the pointer past the end doesn't change the file; SetEndOfFile then makes that position
  // its new end.
  return SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get());
}

TEST_F(FilesTest, FilesOfFourGibibytesOrMoreAreRefusedWhole) {
  // Read whole, such a file would be cut to its size modulo 4 GiB in the 32-bit build.
  for (const int64_t size : {kReadFileBytesLimit, kReadFileBytesLimit + 5}) {
    SCOPED_TRACE(size);
    const std::wstring file = Path(L"huge.bin");
    ASSERT_TRUE(MakeSparseFile(file, size));
    // Makes sure the size itself is reported in full, so the empty read below is a refusal and not
    // the result of a file that was never enlarged.
    ASSERT_EQ(FileSizeOf(file), size);
    EXPECT_TRUE(ReadFileBytes(file).empty());
  }
}

TEST_F(FilesTest, ListFolderAppendsFullPathsByKind) {
  ASSERT_TRUE(CreateFolderTree(Path(L"list\\sub1")));
  ASSERT_TRUE(CreateFolderTree(Path(L"list\\sub2")));
  ASSERT_TRUE(WriteFileBytes(Path(L"list\\f.txt"), BytesOf("x")));

  // Both lists start with an entry, to show that ListFolder adds to them and doesn't clear them.
  std::vector<std::wstring> folders = {L"kept"};
  std::vector<std::wstring> files = {L"kept too"};
  ASSERT_TRUE(ListFolder(Path(L"list"), folders, files));
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0], L"kept");
  // The order in which a folder is listed isn't fixed, so the new entries are sorted. Sorting
  // starts after the first entry, which must stay in front.
  std::sort(folders.begin() + 1, folders.end());
  EXPECT_EQ(folders, (std::vector<std::wstring>{L"kept", Path(L"list\\sub1"), Path(L"list\\sub2")}));
  EXPECT_EQ(files, (std::vector<std::wstring>{L"kept too", Path(L"list\\f.txt")}));

  // A failed listing leaves the earlier entries in place, so the count is still 3.
  EXPECT_FALSE(ListFolder(Path(L"no such folder"), folders, files));
  EXPECT_EQ(folders.size(), 3u);
}

TEST_F(FilesTest, MovingAFolderOntoAnExistingFolderNestsIt) {
  ASSERT_TRUE(WriteFileBytes(Path(L"from\\WallPaper\\a.txt"), BytesOf("new a")));
  ASSERT_TRUE(WriteFileBytes(Path(L"to\\WallPaper\\a.txt"), BytesOf("old a")));

  // The moved folder becomes a child of the existing target; the target's own entries stay.
  ASSERT_TRUE(MovePath(Path(L"from\\WallPaper"), Path(L"to\\WallPaper")));
  EXPECT_FALSE(IsFolder(Path(L"from\\WallPaper")));
  EXPECT_EQ(ReadFileBytes(Path(L"to\\WallPaper\\WallPaper\\a.txt")), BytesOf("new a"));
  EXPECT_EQ(ReadFileBytes(Path(L"to\\WallPaper\\a.txt")), BytesOf("old a"));
}

TEST_F(FilesTest, MoveRenamesAndDeleteRemovesWholeTrees) {
  ASSERT_TRUE(WriteFileBytes(Path(L"tree\\sub\\one.txt"), BytesOf("1")));
  // Here the target doesn't exist yet, so the folder takes the new name instead of being nested in
  // it.
  ASSERT_TRUE(MovePath(Path(L"tree"), Path(L"renamed")));
  EXPECT_EQ(ReadFileBytes(Path(L"renamed\\sub\\one.txt")), BytesOf("1"));
  ASSERT_TRUE(CreateFolderTree(Path(L"files")));
  ASSERT_TRUE(MovePath(Path(L"renamed\\sub\\one.txt"), Path(L"files\\one.txt")));
  EXPECT_EQ(ReadFileBytes(Path(L"files\\one.txt")), BytesOf("1"));

  ASSERT_TRUE(DeletePath(Path(L"renamed")));
  EXPECT_FALSE(IsFolder(Path(L"renamed")));
  // Nothing is left to delete, and that counts as failure, not as success.
  EXPECT_FALSE(DeletePath(Path(L"renamed")));
  EXPECT_FALSE(DeletePath(L""));
}

TEST_F(FilesTest, PathsLongerThanTheBufferAreRefused) {
  // The name alone exceeds MAX_PATH, which is 260 characters with the closing NUL, so each path
  // built from it is too long wherever the scratch folder lies.
  std::wstring longName(300, L'x');
  std::wstring longPath = root_ + L"\\" + longName;
  std::vector<std::wstring> folders, files;
  EXPECT_FALSE(DeletePath(longPath));
  EXPECT_FALSE(MovePath(longPath, Path(L"target")));
  EXPECT_FALSE(MovePath(Path(L"source"), longPath));
  EXPECT_FALSE(ListFolder(longPath, folders, files));
  EXPECT_FALSE(WriteFileBytes(longPath + L"\\f.bin", BytesOf("x")));
  EXPECT_EQ(FileSizeOf(longPath), 0);
  EXPECT_TRUE(ReadFileBytes(longPath).empty());
  // A path of exactly 259 characters still fits.
  std::wstring fits = root_ + L"\\";
  // Fills up whatever the root leaves free: with 61 characters up to and including the backslash,
  // 198 are added. The 259 characters and their NUL then take up exactly 260.
  fits += std::wstring(259 - fits.size(), L'y');
  ASSERT_TRUE(WriteFileBytes(fits, BytesOf("z")));
  EXPECT_TRUE(DeletePath(fits));
}

TEST(TempFiles, TempFileNameUsesThreePrefixCharacters) {
  std::wstring name = MakeTempFileName(L"NivoraPackage");
  ASSERT_FALSE(name.empty());
  // The returned name is a full path; only the part after the last backslash carries the prefix.
  std::wstring leaf = name.substr(name.find_last_of(L'\\') + 1);
  EXPECT_EQ(leaf.substr(0, 3), L"Niv");
  EXPECT_NE(leaf.substr(0, 4), L"Nivo");
  EXPECT_EQ(leaf.substr(leaf.size() - 4), L".tmp");
  // The file exists already, which reserves the name. The next call has the same three-character
  // prefix and must therefore come up with another name.
  EXPECT_TRUE(GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(MakeTempFileName(L"Niv"), name);
  DeleteFileW(name.c_str());
}

TEST(TempFiles, TempFolderIsCreatedUnderTheUserTemporaryFolder) {
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  std::wstring folder = MakeTempFolder(L"NivoraTestFolder\\inner");
  // The helper creates both levels and returns the path without a trailing backslash.
  EXPECT_EQ(folder, EnsureTrailingBackslash(temp) + L"NivoraTestFolder\\inner");
  EXPECT_TRUE(IsFolder(folder));
  // Deletes the outer folder, which takes the inner one with it.
  DeletePath(EnsureTrailingBackslash(temp) + L"NivoraTestFolder");
}

}  // namespace
}  // namespace nivora
