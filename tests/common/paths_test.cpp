/*
 * Checks the path helpers as pure text functions: the paths in the tables need not exist.
 */
#include "common/paths.h"

#include <gtest/gtest.h>

namespace nivora {
namespace {

// Only backslashes count as trailing separators: C:/x/ is not trimmed and gains a backslash after
// its slash. Of two backslashes one is trimmed, and none is added to them.
TEST(Backslashes, TrimRemovesExactlyOneAndEnsureAddsAtMostOne) {
  const struct {
    const wchar_t* path;
    const wchar_t* trimmed;
    const wchar_t* ensured;
  } cases[] = {
      {L"", L"", L""},
      {L"C:\\Nivora", L"C:\\Nivora", L"C:\\Nivora\\"},
      {L"C:\\Nivora\\", L"C:\\Nivora", L"C:\\Nivora\\"},
      {L"C:\\Nivora\\\\", L"C:\\Nivora\\", L"C:\\Nivora\\\\"},
      {L"\\", L"", L"\\"},
      {L"C:/x/", L"C:/x/", L"C:/x/\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimTrailingBackslash(c.path), c.trimmed) << c.path;
    EXPECT_EQ(EnsureTrailingBackslash(c.path), c.ensured) << c.path;
  }
}

TEST(SlashesToBackslashes, TurnsEverySlash) {
  EXPECT_EQ(SlashesToBackslashes(L"D:/Res/a/b/"), L"D:\\Res\\a\\b\\");
  EXPECT_EQ(SlashesToBackslashes(L"plain"), L"plain");
}

// Backslashes don't separate here, so a\b/c\d gives c\d. Without a slash the whole text is the
// name.
TEST(FileNameOfUrl, TakesTheTextAfterTheLastSlash) {
  EXPECT_EQ(FileNameOfUrl(L"http://h/install/Main.7z"), L"Main.7z");
  EXPECT_EQ(FileNameOfUrl(L"Main.7z"), L"Main.7z");
  EXPECT_EQ(FileNameOfUrl(L"http://h/dir/"), L"");
  EXPECT_EQ(FileNameOfUrl(L""), L"");
  EXPECT_EQ(FileNameOfUrl(L"a\\b/c\\d"), L"c\\d");
}

}  // namespace
}  // namespace nivora
