/*
 * Tests the text helpers with fixed inputs and expected results, except for the GUIDs, which
 * differ on every call and are therefore checked for their shape.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <cwctype>

namespace nivora {
namespace {

struct SplitCase {
  const wchar_t* text;
  const wchar_t* separator;
  std::vector<std::wstring> expected;
};

// A separator ends a piece, so nothing follows a final one: "a,,b," gives a, an empty piece and b,
// and a lone comma gives one empty piece, not two.
TEST(SplitText, KeepsInnerEmptyPiecesAndDropsAnEmptyTail) {
  const SplitCase cases[] = {
      {L"", L",", {}},
      {L"abc", L"", {L"abc"}},
      {L"a,,b,", L",", {L"a", L"", L"b"}},
      {L"a,b", L",", {L"a", L"b"}},
      {L",a", L",", {L"", L"a"}},
      {L"a", L",", {L"a"}},
      {L",", L",", {L""}},
      {L"x::y::", L"::", {L"x", L"y"}},
      {L"Portal.exe|Refresher.exe", L"|", {L"Portal.exe", L"Refresher.exe"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitText(c.text, c.separator), c.expected) << "text: " << c.text;
  }
}

// Leading blanks and a sign are accepted, and reading stops at the first character that isn't a
// digit: "2a.1" gives 2, while "v2.0" gives 0.
TEST(MajorVersion, ReadsTheTextBeforeTheFirstDotLikeWtoi) {
  const struct {
    const wchar_t* version;
    int major;
  } cases[] = {
      {L"1.9.3", 1}, {L"10.0", 10},   {L"0.9", 0},    {L"2.0.1", 2},  {L"abc", 0},
      {L"", 0},      {L"  3.1", 3},   {L"-2.5", -2},  {L"+4.0", 4},   {L"7", 7},
      {L"v2.0", 0},  {L"2a.1", 2},    {L".5", 0},     {L"\t12.1", 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MajorVersion(c.version), c.major) << "version: " << c.version;
  }
}

TEST(Utf8, RoundTripsChineseTextAndStopsAtNul) {
  std::wstring wide = L"Nivora安装";
  std::string utf8 = WideToUtf8(wide);
  EXPECT_EQ(utf8, "Nivora\xE5\xAE\x89\xE8\xA3\x85");
  EXPECT_EQ(Utf8ToWide(utf8), wide);
  // The explicit length keeps the NUL and what follows inside the string. Built from the bare
  // literal, it would end at "ab" and the test would show nothing.
  EXPECT_EQ(WideToUtf8(std::wstring(L"ab\0cd", 5)), "ab");
  EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), L"ab");
  EXPECT_EQ(WideToUtf8(L""), "");
  EXPECT_EQ(Utf8ToWide(""), L"");
}

TEST(NewGuidText, HasTheRegistryShapeWithOneLowerCaseGroup) {
  std::wstring a = NewGuidText();
  std::wstring b = NewGuidText();
  // 32 digits, 4 dashes and 2 braces. An ASSERT, because the fixed positions below rely on this
  // length.
  ASSERT_EQ(a.size(), 38u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.front(), L'{');
  EXPECT_EQ(a.back(), L'}');
  // Groups of 8, 4, 4, 4 and 12 digits after the opening brace put the first dash at 1 + 8 = 9 and
  // the next ones 5 further each.
  for (size_t dash : {9u, 14u, 19u, 24u}) EXPECT_EQ(a[dash], L'-') << dash;
  // Characters 15..18 form the third group, printed with %04x; every other group
  // with upper-case digits.
  for (const std::wstring& guid : {a, b}) {
    // Runs from 1 to 36 and so leaves out the braces.
    for (size_t i = 1; i < 37; ++i) {
      wchar_t c = guid[i];
      if (c == L'-') continue;
      ASSERT_TRUE(std::iswxdigit(c)) << guid;
      // Decimal digits have no case, so only letters can show which format was used.
      if (std::iswalpha(c)) {
        bool thirdGroup = i >= 15 && i <= 18;
        EXPECT_EQ(thirdGroup, std::iswlower(c) != 0) << guid << " at " << i;
      }
    }
  }
}

}  // namespace
}  // namespace nivora
