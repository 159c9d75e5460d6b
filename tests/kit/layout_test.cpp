// Layout: the pos/size rules, and element rectangles of a test layout built by a host.
#include <gtest/gtest.h>

#include "kit_test_env.h"

using SOUI::CRect;
using SOUI::CSize;

namespace {

struct PosCase {
  const wchar_t* pos;
  // kSizeUnset is used where pos gives all four edges; -1 asks for the content's size.
  int width, height;  // from size=
  CRect expected;     // in a parent (100, 50, 400, 250), previous sibling (110, 60, 150, 90)
};

// Traced for a few rows: "-60,0" starts at 400 - 60 = 340 and size 30 ends it at 370. "[5,8"
// starts at the sibling's right edge, 150 + 5 = 155, with y from the parent, 50 + 8 = 58. "@128"
// is a width, 110 + 128 = 238.
const PosCase kPosCases[] = {
    {L"10,20", 30, 40, CRect(110, 70, 140, 110)},
    {L"-60,0", 30, 30, CRect(340, 50, 370, 80)},   // "-" counts from the far edge
    {L"-0,-0", 5, 5, CRect(400, 250, 405, 255)},    // "-0" is the far edge itself
    {L"5,10,-5,-60", SOUI::kSizeUnset, SOUI::kSizeUnset, CRect(105, 60, 395, 190)},
    {L"0,-60,-0,-0", SOUI::kSizeUnset, SOUI::kSizeUnset, CRect(100, 190, 400, 250)},
    {L"10,10,@128,@24", SOUI::kSizeUnset, SOUI::kSizeUnset, CRect(110, 60, 238, 84)},
    {L"[5,8", 200, 50, CRect(155, 58, 355, 108)},   // x from the previous sibling's right edge
    {L"3,[2", 10, 10, CRect(103, 92, 113, 102)},    // y from its bottom edge
    {L"10,20", -1, -1, CRect(110, 70, 117, 79)},    // content size (7 x 9 here)
    {L"10,20", 50, -1, CRect(110, 70, 160, 79)},
};

TEST(PosRules, TableOfPositions) {
  const CRect parent(100, 50, 400, 250), prev(110, 60, 150, 90);
  for (const PosCase& c : kPosCases) {
    SOUI::SWindowPos pos;
    ASSERT_TRUE(SOUI::ParsePos(c.pos, pos)) << c.pos;
    // The last argument measures the content and is what open sizes fall back on: from 110,70 a 7
    // x 9 content ends at 117,79.
    CRect rc = SOUI::CalcPosRect(pos, c.width, c.height, parent, &prev, [](int) { return CSize(7, 9); });
    EXPECT_EQ(rc, c.expected) << c.pos << " gave " << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
  }
}

TEST(PosRules, NoPosFillsTheParentAndPrevWithoutSiblingUsesTheParentEdge) {
  const CRect parent(10, 20, 110, 220);
  // Left unparsed, it stands for an element without pos. The whole parent comes back, with neither
  // a sibling nor a measuring function given.
  SOUI::SWindowPos none;
  EXPECT_EQ(SOUI::CalcPosRect(none, SOUI::kSizeUnset, SOUI::kSizeUnset, parent, nullptr, nullptr), parent);
  SOUI::SWindowPos prev;
  // Without a sibling "[" counts from the parent's left and top: 10 + 5 = 15 and 20 + 6 = 26.
  ASSERT_TRUE(SOUI::ParsePos(L"[5,[6", prev));
  EXPECT_EQ(SOUI::CalcPosRect(prev, 10, 10, parent, nullptr, nullptr), CRect(15, 26, 25, 36));
}

TEST(PosRules, RefusesMalformedValues) {
  // Only two or four whole numbers are taken. "@" is refused for the left edge, and an empty field
  // counts as malformed even when there are four.
  const wchar_t* const bad[] = {L"", L"1", L"1,2,3", L"1,2,3,4,5", L"a,2", L"@3,4", L"1,,2,3", L"1.5,2"};
  for (const wchar_t* text : bad) {
    SOUI::SWindowPos pos;
    EXPECT_FALSE(SOUI::ParsePos(text, pos)) << text;
  }
  int w = 0, h = 0;
  EXPECT_TRUE(SOUI::ParseSize(L"240,-1", w, h));
  EXPECT_EQ(w, 240);
  EXPECT_EQ(h, SOUI::kSizeContent);
  EXPECT_FALSE(SOUI::ParseSize(L"240", w, h));
  EXPECT_FALSE(SOUI::ParseSize(L"-2,5", w, h));
}

// Each test gets a new fixture and so a new host window, and changes one test makes to an element
// don't reach the next.
class LayoutHost : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(host_.Create(nullptr), nullptr); }
  CRect RectOf(const wchar_t* name) {
    SOUI::SWindow* w = host_.FindChildByName(name);
    EXPECT_NE(w, nullptr) << name;
    // A missing element gives a rectangle that matches no expected one, so the test reports it and
    // goes on.
    return w ? w->GetWindowRect() : CRect(-1, -1, -1, -1);
  }
  SOUI::SHostWnd host_{L"LAYOUT:layout_positions"};
};

TEST_F(LayoutHost, NamedElementsLandWhereTheirPositionsSay) {
  // The host is 300 x 200, so p_neg at -60 starts at 240. The box 20,30,60,80 less its margins
  // 2,3,4,5 leaves the client area 22,33,56,75, and inner lies one pixel inside that.
  struct {
    const wchar_t* name;
    CRect rect;
  } const cases[] = {
      {L"p_xy", CRect(10, 20, 40, 60)},
      {L"p_neg", CRect(240, 0, 270, 30)},
      {L"p_four", CRect(5, 10, 295, 140)},
      {L"p_farzero", CRect(0, 140, 300, 200)},
      {L"p_atsize", CRect(10, 10, 138, 34)},
      {L"box", CRect(20, 30, 60, 80)},
      {L"inner", CRect(23, 34, 33, 44)},       // inside the margin 2,3,4,5
      {L"inner_prev", CRect(38, 41, 48, 51)},
      {L"inner_fill", CRect(22, 33, 56, 75)},  // the client area
      {L"hidden_anchor", CRect(40, 22, 68, 46)},
      {L"after_hidden", CRect(73, 8, 273, 58)},  // "[" counts from a hidden sibling too
      {L"from_include", CRect(1, 2, 4, 6)},
  };
  for (const auto& c : cases) EXPECT_EQ(RectOf(c.name), c.rect) << c.name;
  EXPECT_EQ(host_.GetRoot()->GetName(), L"root");
  EXPECT_EQ(host_.GetRoot()->GetWindowRect(), CRect(0, 0, 300, 200));
}

TEST_F(LayoutHost, TextWithOpenHeightTakesItsLineHeight) {
  CRect rc = RectOf(L"t_auto");
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.Width(), 120);
  // The line height depends on the font, so a range is checked instead of one value.
  EXPECT_GE(rc.Height(), 20);
  EXPECT_LT(rc.Height(), 40);
}

TEST_F(LayoutHost, PosChangedAtRunTimeMovesTheElement) {
  SOUI::SWindow* w = host_.FindChildByName(L"p_neg");
  ASSERT_NE(w, nullptr);
  // The new position applies at once: 300 - 30 = 270, with the width of 30 kept.
  EXPECT_EQ(w->SetAttribute(L"pos", L"-30,0"), S_OK);
  EXPECT_EQ(w->GetWindowRect(), CRect(270, 0, 300, 30));
  EXPECT_EQ(w->SetAttribute(L"pos", L"not a pos"), E_FAIL);
  // A refused value leaves the last valid position in force.
  EXPECT_EQ(w->GetWindowRect(), CRect(270, 0, 300, 30));
}

TEST_F(LayoutHost, IdsComeFromTheAttributeOrTheNamedIdTable) {
  EXPECT_EQ(host_.FindChildByName(L"p_xy")->GetID(), 70001);   // table
  EXPECT_EQ(host_.FindChildByName(L"styled")->GetID(), 77);    // id attribute wins over the table
  EXPECT_EQ(host_.FindChildByName(L"p_neg")->GetID(), 0);      // in neither
  EXPECT_EQ(host_.FindChildByID(77), host_.FindChildByName(L"styled"));
  // The typed look-ups also check the element's class and give null when it is another.
  EXPECT_EQ(host_.FindChildByID2<SOUI::SButton>(77), host_.FindChildByName(L"styled"));
  EXPECT_EQ(host_.FindChildByName2<SOUI::SStatic>(L"styled"), nullptr);  // not a text
  EXPECT_EQ(host_.FindChildByName(L"inner", 1), nullptr);                 // deeper than asked
  // The depth counts levels below the root, and inner is on the second.
  EXPECT_NE(host_.FindChildByName(L"inner", 2), nullptr);
  EXPECT_EQ(kittest::App().Str2ID(L"chk"), 70003);
  EXPECT_EQ(kittest::App().Str2ID(L"_name_start"), 65535);
}

TEST_F(LayoutHost, StyleClassesApplyBeforeTheElementsOwnAttributes) {
  auto* styled = host_.FindChildByName(L"styled");
  auto* local = host_.FindChildByName(L"local_styled");
  EXPECT_EQ(styled->GetTextColor(), RGBA(255, 255, 255, 255));  // own colour over the class's
  EXPECT_NE(styled->GetCursor(), nullptr);                        // hand cursor from the class
  // Disabling switches to another colour attribute, so the element's own text colour no longer
  // decides.
  styled->EnableWindow(false);
  EXPECT_EQ(styled->GetTextColor(), RGBA(0x91, 0xa7, 0xc0, 255));  // class colorTextDisable
  EXPECT_EQ(local->GetTextColor(), RGBA(0, 255, 0, 255));           // the layout's own style block
}

TEST_F(LayoutHost, TitleComesFromTheStringTable) {
  wchar_t title[64] = {};
  GetWindowTextW(host_.m_hWnd, title, 64);
  EXPECT_STREQ(title, L"测试窗口");
  EXPECT_FALSE(GetWindowLongW(host_.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED);  // translucent="0"
}

TEST(LayoutMissing, UnknownLayoutCreatesNoWindow) {
  // The layout name is not checked until Create, which reports failure by a null window.
  SOUI::SHostWnd host(L"LAYOUT:no_such_layout");
  EXPECT_EQ(host.Create(nullptr), nullptr);
}

}  // namespace
