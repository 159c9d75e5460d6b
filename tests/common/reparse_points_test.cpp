// Reparse points and final paths under Wine: a Unix symbolic link inside a drive is the
// stand-in for a junction (made by tests/support/make_test_links.sh), and Wine's
// generated 8.3 names stand in for Windows' own.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/files.h"
#include "common/path_resolution.h"
#include "common/reparse_points.h"
#include "common/text.h"
#include "support/test_env.h"

namespace nivora {
namespace {

std::wstring Links() { return testenv::ScratchFolder() + L"\\links"; }
std::wstring Windows() { return testenv::Var(L"SystemRoot"); }

// Stops each test when the links were not made; otherwise the cases that expect false could pass
// on paths that do not exist.
class ReparsePointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(IsFolder(Links() + L"\\plain")) << "make_test_links.sh did not run";
  }
};

TEST_F(ReparsePointsTest, LinksAreSeenAtTheEntryAndBelowIt) {
  struct Case {
    std::wstring path;
    // isLink is about the last entry alone, linkOnPath about any part of the path, the last one
    // included.
    bool isLink;
    bool linkOnPath;
  };
  // A closing backslash does not hide a link, and "plain\.." is folded away before to_plain is
  // looked at. Behind a link, system32 is no link itself but still has one on its path, even where
  // the rest is missing. Missing entries without a link, and the empty path, give false twice.
  const Case cases[] = {
      {Links() + L"\\to_windows", true, true},
      {Links() + L"\\to_windows\\", true, true},
      {Links() + L"\\to_windows\\system32", false, true},
      {Links() + L"\\to_windows\\no such folder\\deeper", false, true},
      {Links() + L"\\plain\\..\\to_plain", true, true},
      {Links() + L"\\plain", false, false},
      {Links() + L"\\plain\\missing", false, false},
      {Windows(), false, false},
      {L"C:\\", false, false},
      {L"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.path));
    EXPECT_EQ(IsReparsePoint(c.path), c.isLink);
    EXPECT_EQ(HasReparsePointOnPath(c.path), c.linkOnPath);
  }
}

TEST_F(ReparsePointsTest, FinalPathsLeadWhereTheLinksLead) {
  const std::wstring windows = Windows();
  // Ignores case, as file names do: a final path may be spelled differently from the environment
  // variable.
  auto same = [](const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
  };
  EXPECT_TRUE(same(FinalPathOf(Links() + L"\\to_windows"), windows));
  EXPECT_TRUE(same(FinalPathOf(Links() + L"\\to_windows\\system32"), windows + L"\\system32"));
  // Both sides are resolved, so a different spelling of the scratch folder itself does not matter.
  EXPECT_TRUE(same(FinalPathOf(Links() + L"\\to_plain"), FinalPathOf(Links() + L"\\plain")));
  EXPECT_EQ(FinalPathOf(Links() + L"\\missing"), L"");
  EXPECT_EQ(FinalPathOf(L""), L"");
  // A missing rest is kept as written behind the final path of what exists.
  EXPECT_TRUE(same(ResolvedPath(Links() + L"\\to_windows\\missing\\..\\new\\"), windows + L"\\new"));
}

TEST_F(ReparsePointsTest, ShortNamesGrowLong) {
  const std::wstring programFiles = testenv::Var(L"ProgramW6432");
  ASSERT_FALSE(programFiles.empty());
  wchar_t shortName[MAX_PATH] = {};
  const DWORD length = GetShortPathNameW(programFiles.c_str(), shortName, MAX_PATH);
  // Without a separate short name there is nothing to lengthen, so the test is skipped instead of
  // passing emptily.
  if (length == 0 || programFiles == shortName) {
    GTEST_SKIP() << "this file system gives no 8.3 name for " << WideToUtf8(programFiles);
  }
  EXPECT_EQ(LongPathOf(shortName), programFiles);
  EXPECT_EQ(FinalPathOf(shortName), programFiles);
  // The part behind the short name is appended as written.
  EXPECT_EQ(ResolvedPath(std::wstring(shortName) + L"\\Nivora"), programFiles + L"\\Nivora");
  EXPECT_EQ(LongPathOf(L"C:\\no such folder"), L"");
}

}  // namespace
}  // namespace nivora
