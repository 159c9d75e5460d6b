// ExtractArchiveMemory: archive bytes go through a new temporary file, which stays.
#include <gtest/gtest.h>

#include <set>

#include "archive/all_test_7z.h"
#include "common/files.h"
#include "fixtures.h"

namespace {

using archivetest::ArchivePath;
using archivetest::CaseFolder;
using archivetest::FilesOf;
using archivetest::PayloadFolder;

// The temporary folder without its ending backslash, because the callers add their own separator.
std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  // GetTempPathW gives 0 on failure and the needed size when the buffer is too small; both cases
  // yield an empty string here.
  std::wstring folder(buffer, length <= MAX_PATH ? length : 0);
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

// A snapshot of all files below the temporary folder. Comparing two of them is meaningful only
// while no other program adds or removes files there.
std::set<std::wstring> TempFiles() { return FilesOf(TempFolder()); }

TEST(ExtractArchiveMemory, NothingToUnpackCreatesNothing) {
  nivora::Bytes archive = nivora::ReadFileBytes(ArchivePath(L"7z_default.7z"));
  ASSERT_FALSE(archive.empty());
  std::set<std::wstring> before = TempFiles();
  std::wstring destination = CaseFolder(L"out", false);
  // Each call lacks one half of the input: first the pointer is null with a real size, then the
  // data is real with size 0.
  EXPECT_FALSE(all_test_7z().ExtractArchiveMemory(nullptr, archive.size(), destination));
  EXPECT_FALSE(all_test_7z().ExtractArchiveMemory(archive.data(), 0, destination));
  EXPECT_EQ(TempFiles(), before);
  EXPECT_EQ(GetFileAttributesW(destination.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ExtractArchiveMemory, UnpacksAndLeavesTheTemporaryArchive) {
  nivora::Bytes archive = nivora::ReadFileBytes(ArchivePath(L"7z_mx9.7z"));
  ASSERT_FALSE(archive.empty());
  std::set<std::wstring> before = TempFiles();
  std::wstring destination = CaseFolder(L"out", false);
  ASSERT_TRUE(all_test_7z().ExtractArchiveMemory(archive.data(), archive.size(), destination));
  EXPECT_EQ(FilesOf(destination), FilesOf(PayloadFolder()));
  EXPECT_EQ(nivora::ReadFileBytes(destination + L"\\bin\\tool.exe"),
            nivora::ReadFileBytes(archivetest::PayloadFile(L"bin\\tool.exe")));

  std::set<std::wstring> added;
  for (const std::wstring& file : TempFiles()) {
    if (!before.count(file)) added.insert(file);
  }
  // Exactly one new file may appear, so a second temporary file would fail the test as well.
  ASSERT_EQ(added.size(), 1u);
  const std::wstring& kept = *added.begin();
  EXPECT_EQ(kept.substr(kept.size() - 4), L".tmp");
  // The names in the set are relative, so the folder is put in front again. The kept file must
  // equal the input byte for byte.
  EXPECT_EQ(nivora::ReadFileBytes(TempFolder() + L"\\" + kept), archive);
}

TEST(ExtractArchiveMemory, BytesOfNoFormatFail) {
  nivora::Bytes noise = nivora::ReadFileBytes(ArchivePath(L"unknown.bin"));
  ASSERT_FALSE(noise.empty());
  std::wstring destination = CaseFolder(L"out", false);
  EXPECT_FALSE(all_test_7z().ExtractArchiveMemory(noise.data(), noise.size(), destination));
  // Format detection fails before any output, so not even the destination folder appears.
  EXPECT_EQ(GetFileAttributesW(destination.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
