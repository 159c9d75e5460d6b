// Item paths that would leave the destination folder are refused: the extraction fails
// and nothing is written outside the destination.
#include <gtest/gtest.h>

#include "archive/all_test_7z.h"
#include "archive/item_path_guard.h"
#include "common/files.h"
#include "fixtures.h"
#include "support/test_env.h"

namespace SevenZip {
namespace {

using archivetest::ArchivePath;
using archivetest::CaseFolder;
using archivetest::TreeOf;

// The check is stricter than resolving the path: "a\\..\\b" would end up inside the destination
// and is refused all the same. A ".." inside a longer name is harmless, so "..config" and "a..b"
// pass. "..." and ".. " are refused as folders because Windows drops trailing dots and spaces from
// names.
TEST(ItemPathGuard, AcceptsOnlyPathsThatStayInside) {
  // Reserved device names count with an extension or a trailing space too ("nul.txt", "aux "), but
  // only as the whole stem, so "console.txt" passes. A colon is refused wherever it stands: it can
  // mean a drive or a named stream.
  const struct {
    const wchar_t* path;
    bool contained;
  } cases[] = {
      {L"readme.txt", true},          {L"sub\\deep\\file.txt", true},
      {L"sub/deep/file.txt", true},   {L"./file.txt", true},
      {L"a..b\\c...d.txt", true},     {L"..config", true},
      {L"资源\\说明.txt", true},      {L"console.txt", true},
      {L"..", false},                 {L"../x", false},
      {L"..\\x", false},              {L"a/../../x", false},
      {L"a\\..\\b", false},           {L"...\\x", false},
      {L".. \\x", false},             {L"C:\\x", false},
      {L"C:x", false},                {L"file.txt:stream", false},
      {L"\\x", false},                {L"/x", false},
      {L"\\\\server\\share\\x", false}, {L"\\\\?\\C:\\x", false},
      {L"\\\\.\\PhysicalDrive0", false}, {L"CON", false},
      {L"sub\\nul.txt", false},       {L"COM1", false},
      {L"lpt9.log", false},           {L"aux ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(intl::IsContainedItemPath(c.path), c.contained) << ::testing::PrintToString(std::wstring(c.path));
  }
}

// Here the path is resolved before it is compared, so "sub\\..\\a.txt" counts as guard\a.txt and
// passes. The folder itself is not below itself.
TEST(ItemPathGuard, TargetMustResolveBelowTheFolder) {
  // The ending backslash matters: "guardian.txt" beside the folder begins with the same letters as
  // "guard", and only the separator tells the two apart.
  std::wstring folder = testenv::ScratchFolder() + L"\\guard\\";
  EXPECT_TRUE(intl::IsBelowFolder(folder, folder + L"a.txt"));
  EXPECT_TRUE(intl::IsBelowFolder(folder, folder + L"sub\\..\\a.txt"));
  EXPECT_FALSE(intl::IsBelowFolder(folder, folder + L"..\\a.txt"));
  EXPECT_FALSE(intl::IsBelowFolder(folder, folder));
  EXPECT_FALSE(intl::IsBelowFolder(folder, testenv::ScratchFolder() + L"\\guardian.txt"));
  EXPECT_FALSE(intl::IsBelowFolder(folder, L"C:\\a.txt"));
}

// Places where an escaped item would land: beside the destination, drive roots.
std::vector<std::wstring> OutsideTargets(const std::wstring& caseFolder) {
  std::vector<std::wstring> targets;
  for (const wchar_t* name : {L"x_up.txt", L"x_back.txt", L"x_drive.txt", L"x_drive_relative.txt",
                              L"x_absolute.txt", L"x_unc.txt", L"x_device.txt", L"x_middle.txt",
                              L"x_deep_up.txt"}) {
    targets.push_back(caseFolder + L"\\" + name);
    targets.push_back(std::wstring(L"C:\\") + name);
    targets.push_back(std::wstring(L"Z:\\") + name);
  }
  return targets;
}

// Archives made on Unix may hold backslashes as plain name characters; the engine then
// shows them as a private-use character, so "..\\x" is one harmless name inside the
// destination. Every other case is refused.
TEST(ExtractArchiveFile, RefusesItemsThatLeaveTheDestination) {
  const struct {
    const wchar_t* archive;
    bool refused;
  } cases[] = {
      {L"escape_up.zip", true},           {L"escape_up_dos.zip", true},
      {L"escape_back.zip", false},        {L"escape_back_dos.zip", true},
      {L"escape_drive.zip", true},        {L"escape_drive_dos.zip", true},
      {L"escape_drive_relative.zip", true}, {L"escape_drive_relative_dos.zip", true},
      {L"escape_absolute.zip", true},     {L"escape_absolute_dos.zip", true},
      {L"escape_unc.zip", false},         {L"escape_unc_dos.zip", true},
      {L"escape_device.zip", true},       {L"escape_device_dos.zip", true},
      {L"escape_middle.zip", true},       {L"escape_middle_dos.zip", true},
      {L"escape_deep_up.zip", true},      {L"escape_deep_up_dos.zip", true},
      {L"escape_up.7z", true},            {L"escape_back.7z", false},
      {L"escape_drive.7z", true},         {L"escape_absolute.7z", true},
  };
  for (const auto& c : cases) {
    std::wstring caseFolder = CaseFolder(c.archive);
    // The destination sits one level below the case folder, so an item that climbs one level with
    // ".." still lands where TreeOf(caseFolder) sees it.
    std::wstring destination = caseFolder + L"\\dest";
    bool extracted = all_test_7z().ExtractArchiveFile(ArchivePath(c.archive), destination);
    EXPECT_EQ(extracted, !c.refused) << c.archive;
    std::set<std::wstring> tree = TreeOf(caseFolder);
    for (const std::wstring& entry : tree) {
      // The destination folder itself is listed as "dest\\", so it passes this prefix check like
      // its contents.
      EXPECT_EQ(entry.compare(0, 5, L"dest\\"), 0) << c.archive << ::testing::PrintToString(entry);
    }
    if (c.refused) {
      // A refused archive may have unpacked its ordinary item before the bad one stopped it.
      // Erasing a missing entry does nothing, so both outcomes pass, but anything else left over
      // fails.
      tree.erase(L"dest\\");
      tree.erase(L"dest\\ok.txt");
      EXPECT_TRUE(tree.empty()) << c.archive << ::testing::PrintToString(tree);
    }
    // Drive roots lie outside the listed tree and have to be probed by name. The names must
    // therefore not exist there before the run.
    for (const std::wstring& target : OutsideTargets(caseFolder)) {
      EXPECT_EQ(GetFileAttributesW(target.c_str()), INVALID_FILE_ATTRIBUTES)
          << c.archive << ::testing::PrintToString(target);
    }
  }
}

}  // namespace
}  // namespace SevenZip
