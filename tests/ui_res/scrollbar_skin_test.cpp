// The installer's scroll-bar skin as the skin table creates it: class, part grid, drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <string>

#include "kit/souistd.h"
#include "template_adapter.h"
#include "ui/skin_new_scrollbar.h"
#include "ui_kit_session.h"

namespace {

using namespace SOUI;

// The skin stays owned by the application's table, so callers must not release the pointer. The
// class is checked before the cast because GetSkin hands out a base pointer; a missing entry and
// one of another class both give nullptr, which callers assert on.
SSkinNewScrollbar* TableSkin() {
  ISkinObj* skin = SApplication::getSingleton().GetSkin(L"skin_new_scrollbar");
  if (!skin || !skin->IsClass(L"newScrollbar")) return nullptr;
  return static_cast<SSkinNewScrollbar*>(skin);
}

// A fresh skin object, released at the end of the scope.
struct FreshSkin {
  // Attach takes over the reference the new object starts with, so the smart pointer holds the one
  // reference and drops it at the end.
  FreshSkin() { skin.Attach(new SSkinNewScrollbar()); }
  SAutoRefPtr<SSkinNewScrollbar> skin;
};

// Straight alpha and colour channels of a premultiplied 0xAARRGGBB pixel.
struct Channels {
  int a, r, g, b;
};
// Undoes premultiplication with integer division, which rounds down: 0x80400000 has alpha 128 and
// stored red 64, and 64 * 255 / 128 gives 127.
Channels Unpremultiply(uint32_t p) {
  int a = p >> 24;
  // A fully transparent pixel carries no colour, and the division below would be by zero.
  if (a == 0) return {0, 0, 0, 0};
  auto ch = [&](int shift) { return static_cast<int>(((p >> shift) & 0xFF) * 255 / a); };
  return {a, ch(16), ch(8), ch(0)};
}

// Compares straight colours rather than stored ones, with room for the rounding of a blend. The
// expected pixel alone decides whether colours are compared.
void ExpectClose(uint32_t got, uint32_t want, const char* where) {
  Channels g = Unpremultiply(got), w = Unpremultiply(want);
  EXPECT_NEAR(g.a, w.a, 12) << where;
  // At low alpha a rounding step grows large once divided out: at alpha 10 one stored step is
  // about 25 straight steps, beyond the tolerance of 16. Above 40 a step is about 6 at most.
  if (w.a > 40) {
    EXPECT_NEAR(g.r, w.r, 16) << where;
    EXPECT_NEAR(g.g, w.g, 16) << where;
    EXPECT_NEAR(g.b, w.b, 16) << where;
  }
}

// Draws one part into a transparent surface of the given size.
SAutoRefPtr<IRenderTarget> DrawPart(ISkinObj* skin, int width, int height, int part, int state, bool vertical) {
  SAutoRefPtr<IRenderTarget> rt;
  SApplication::getSingleton().GetRenderFactory()->CreateRenderTarget(&rt, width, height);
  // Without a target nothing is drawn and the result is null, so callers assert on it before they
  // read pixels.
  if (rt) skin->Draw(rt, CRect(0, 0, width, height), MakeSbState(part, state, vertical));
  return rt;
}

// Judges by the alpha byte alone and reads the pixels as one run of width * height values, with no
// padding between rows.
bool AllTransparent(IRenderTarget* rt) {
  CSize size = rt->GetSize();
  const uint32_t* bits = rt->GetPixelBits();
  for (int i = 0; i < size.cx * size.cy; ++i) {
    if (bits[i] >> 24) return false;
  }
  return true;
}

TEST(NewScrollbarSkin, TableEntryIsTheInstallersSkinClass) {
  ISkinObj* skin = SApplication::getSingleton().GetSkin(L"skin_new_scrollbar");
  ASSERT_NE(skin, nullptr);
  EXPECT_STREQ(skin->GetObjectClass(), L"newScrollbar");
  const std::pair<const wchar_t*, bool> classes[] = {
      {L"newScrollbar", true}, {L"NEWSCROLLBAR", true}, {L"scrollbar", true}, {L"imglist", true},
      {L"skinobjbase", true},  {L"imgframe", false},    {L"button", false},   {L"window", false},
  };
  // The accepted names show that IsClass ignores case and also answers for the base classes, up to
  // skinobjbase. The last three are classes outside that chain.
  for (const auto& c : classes) {
    EXPECT_EQ(skin->IsClass(c.first), c.second) << std::string(c.first, c.first + wcslen(c.first));
  }
  EXPECT_STREQ(SApplication::getSingleton().GetObjectFactoryMgr().BaseClassNameOf(L"newScrollbar", Skin),
               L"scrollbar");

  SSkinNewScrollbar* sb = TableSkin();
  ASSERT_NE(sb, nullptr);
  EXPECT_EQ(sb->GetStates(), 3);
  // The ideal size is the width of one state column: the 9-pixel picture divided by 3 states.
  EXPECT_EQ(sb->GetIdealSize(), 3);
  EXPECT_FALSE(sb->HasArrow());
  ASSERT_NE(sb->GetVerticalImage(), nullptr);
  ASSERT_NE(sb->GetHorizontalImage(), nullptr);
  EXPECT_EQ(sb->GetVerticalImage()->Size(), CSize(9, 43));
}

TEST(NewScrollbarSkin, PartRectanglesFormAThumbAndRailGrid) {
  SSkinNewScrollbar* sb = TableSkin();
  ASSERT_NE(sb, nullptr);
  for (int state = 0; state < 3; ++state) {
    SCOPED_TRACE(state);
    // Vertical: one 3-pixel column per state, thumb on top, rail below (3 x 21 each).
    EXPECT_EQ(sb->GetPartRect(SB_PART_THUMB, state, true), CRect(3 * state, 0, 3 * state + 3, 21));
    // Both page parts share the rail cell. The height is 43 / 2 = 21, rounded down, so the
    // picture's last row belongs to neither cell.
    EXPECT_EQ(sb->GetPartRect(SB_PART_PAGEUP, state, true), CRect(3 * state, 21, 3 * state + 3, 42));
    EXPECT_EQ(sb->GetPartRect(SB_PART_PAGEDOWN, state, true), CRect(3 * state, 21, 3 * state + 3, 42));
    // Horizontal: one row per state (43 / 3 = 14 high), thumb left, rail right (9 / 2 = 4 wide).
    EXPECT_EQ(sb->GetPartRect(SB_PART_THUMB, state, false), CRect(0, 14 * state, 4, 14 * state + 14));
    EXPECT_EQ(sb->GetPartRect(SB_PART_PAGEDOWN, state, false), CRect(4, 14 * state, 8, 14 * state + 14));
    // These parts have no cell in the grid, so they must come back empty in both directions and
    // for each state.
    for (int part : {SB_PART_LINEUP, SB_PART_LINEDOWN, SB_PART_CORNER, SB_PART_GRIPPER}) {
      EXPECT_TRUE(sb->GetPartRect(part, state, true).IsRectEmpty()) << part;
      EXPECT_TRUE(sb->GetPartRect(part, state, false).IsRectEmpty()) << part;
    }
  }
}

TEST(NewScrollbarSkin, NewSkinHasFourStatesAndDrawsNothingWithoutBothPictures) {
  FreshSkin fresh;
  // Four is the state count before any attribute is set; the table entry sets its own 3.
  EXPECT_EQ(fresh.skin->GetStates(), 4);
  EXPECT_EQ(fresh.skin->GetIdealSize(), 0);
  EXPECT_TRUE(fresh.skin->GetPartRect(SB_PART_THUMB, 0, true).IsRectEmpty());

  ASSERT_EQ(fresh.skin->SetAttribute(L"srcVert", L"png:png_scorll_png"), S_OK);
  ASSERT_EQ(fresh.skin->SetAttribute(L"states", L"3"), S_OK);
  // The ideal size needs just the vertical picture and the state count: 9 / 3 = 3.
  EXPECT_EQ(fresh.skin->GetIdealSize(), 3);
  auto rt = DrawPart(fresh.skin, 3, 40, SB_PART_THUMB, 0, true);
  ASSERT_NE(rt.Get(), nullptr);
  EXPECT_TRUE(AllTransparent(rt)) << "the horizontal picture is still missing";

  ASSERT_EQ(fresh.skin->SetAttribute(L"srcHorz", L"png:png_scorll_png"), S_OK);
  auto withBoth = DrawPart(fresh.skin, 3, 40, SB_PART_THUMB, 0, true);
  ASSERT_NE(withBoth.Get(), nullptr);
  EXPECT_FALSE(AllTransparent(withBoth));
}

TEST(NewScrollbarSkin, FailedPictureLoadKeepsThePreviousPicture) {
  FreshSkin fresh;
  ASSERT_EQ(fresh.skin->SetAttribute(L"SRCVERT", L"png:png_scorll_png"), S_OK);
  // Kept to compare addresses later: a failed load must leave this very bitmap in place, not an
  // equal copy.
  IBitmap* before = fresh.skin->GetVerticalImage();
  ASSERT_NE(before, nullptr);
  const std::pair<const wchar_t*, const wchar_t*> failing[] = {
      {L"srcVert", L"png:no_such_picture"},
      {L"srcVert", L"png:png_update_png"},  // listed in the skin table, never stored
      {L"srcHorz", L"png:png_update_png"},
      {L"srcHorz", L"not a reference"},
  };
  for (const auto& f : failing) EXPECT_EQ(fresh.skin->SetAttribute(f.first, f.second), E_FAIL);
  EXPECT_EQ(fresh.skin->GetVerticalImage(), before);
  // No horizontal picture was loaded before the failures, so the previous value to keep is null.
  EXPECT_EQ(fresh.skin->GetHorizontalImage(), nullptr);
  // Other attributes reach the scroll-bar skin.
  EXPECT_EQ(fresh.skin->SetAttribute(L"states", L"3"), S_OK);
  EXPECT_EQ(fresh.skin->GetStates(), 3);
}

TEST(NewScrollbarSkin, ThumbShowsItsStateColumnWithUnstretchedEnds) {
  SSkinNewScrollbar* sb = TableSkin();
  ASSERT_NE(sb, nullptr);
  IBitmap* picture = sb->GetVerticalImage();
  ASSERT_NE(picture, nullptr);
  const uint32_t* src = picture->GetPixelBits();
  const int width = picture->Width();
  // Taller than the 21-row source thumb, so the middle must stretch: with 4 rows kept at each end,
  // 13 source rows fill 52 rows of the target.
  const int height = 60;
  int middleAlpha[3] = {};
  for (int state = 0; state < 3; ++state) {
    SCOPED_TRACE(state);
    auto rt = DrawPart(sb, 3, height, SB_PART_THUMB, state, true);
    ASSERT_NE(rt.Get(), nullptr);
    const uint32_t* out = rt->GetPixelBits();
    for (int x = 0; x < 3; ++x) {
      for (int y = 0; y < 4; ++y) {
        // The 4-pixel ends are copied as they are: top rows 0..3, bottom rows 17..20 of the thumb.
        ExpectClose(out[y * 3 + x], src[y * width + 3 * state + x], "top end");
        // For state 1 with x and y at 0, this compares target row 56, column 0, with source row
        // 17, column 3.
        ExpectClose(out[(height - 4 + y) * 3 + x], src[(17 + y) * width + 3 * state + x], "bottom end");
      }
    }
    // Samples the centre column halfway down, inside the stretched part, against row 10, the
    // middle of the source rows 0..20.
    middleAlpha[state] = out[(height / 2) * 3 + 1] >> 24;
    EXPECT_NEAR(middleAlpha[state], src[10 * width + 3 * state + 1] >> 24, 12);
  }
  // The middle grows more opaque from state to state, so a thumb drawn from the wrong column would
  // break this order.
  EXPECT_LT(middleAlpha[0], middleAlpha[1]);
  EXPECT_LT(middleAlpha[1], middleAlpha[2]);
}

TEST(NewScrollbarSkin, ArrowsCornerAndGripperDrawNothingButTheRailDoes) {
  SSkinNewScrollbar* sb = TableSkin();
  ASSERT_NE(sb, nullptr);
  for (int part : {SB_PART_LINEUP, SB_PART_LINEDOWN, SB_PART_CORNER, SB_PART_GRIPPER}) {
    auto rt = DrawPart(sb, 3, 30, part, 0, true);
    ASSERT_NE(rt.Get(), nullptr);
    EXPECT_TRUE(AllTransparent(rt)) << part;
  }
  auto rail = DrawPart(sb, 3, 80, SB_PART_PAGEDOWN, 0, true);
  ASSERT_NE(rail.Get(), nullptr);
  EXPECT_FALSE(AllTransparent(rail));
}

TEST(NewScrollbarSkin, ModuleListScrollBarIsAThreePixelThumbAndRail) {
  SHostWnd host(L"LAYOUT:xml_mainwnd");
  ASSERT_TRUE(uitest::CreateStillHost(host));
  SListView* list = uitest::ModuleList(host, 30);
  ASSERT_NE(list, nullptr);
  // Thirty items must overflow the list, or there would be no scroll bar to measure below.
  ASSERT_GT(list->GetScrollRange(), 0);
  for (int part : {SB_PART_LINEUP, SB_PART_LINEDOWN, SB_PART_CORNER, SB_PART_GRIPPER}) {
    EXPECT_TRUE(list->GetScrollBarPartRect(part).IsRectEmpty()) << part;
  }
  CRect thumb = list->GetScrollBarPartRect(SB_PART_THUMB);
  EXPECT_EQ(thumb.Width(), 3);
  EXPECT_EQ(thumb.right, list->GetWindowRect().right);
  EXPECT_GT(thumb.Height(), 8);
  // The list has not been scrolled and there is no arrow above the thumb, so it starts at the
  // list's top edge.
  EXPECT_EQ(thumb.top, list->GetWindowRect().top);
  CRect rail = list->GetScrollBarPartRect(SB_PART_PAGEDOWN);
  EXPECT_EQ(rail.Width(), 3);
  EXPECT_EQ(rail.top, thumb.bottom);
  host.DestroyWindow();
}

}  // namespace
