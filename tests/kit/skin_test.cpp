// Skins: state rectangles, nine-patch drawing, scroll-bar parts, the skin factory.
#include <gtest/gtest.h>

#include <vector>

#include "kit_test_env.h"

using SOUI::CRect;
using kittest::Argb;

namespace {

// Opaque colours only: their premultiplied and straight values are the same, so a drawn pixel can
// be compared exactly with no rounding to allow for.
const uint32_t kRed = Argb(255, 255, 0, 0), kGreen = Argb(255, 0, 255, 0), kBlue = Argb(255, 0, 0, 255),
               kYellow = Argb(255, 255, 255, 0);

// A transparent surface of the given size with its pixels readable as straight ARGB.
class Surface {
 public:
  // The width is kept because Pixel needs it as the row length; the height is asked of the target
  // itself.
  Surface(int w, int h) : w_(w) { kittest::App().GetRenderFactory()->CreateRenderTarget(&rt_, w, h); }
  SOUI::IRenderTarget* operator->() { return rt_; }
  SOUI::IRenderTarget* Get() { return rt_; }
  // Copies the whole target on each call, so the result shows whatever has been drawn up to that
  // moment. The image turns the premultiplied pixel back into straight ARGB, which is why
  // half-transparent blue still reads as 0xFF blue.
  uint32_t Pixel(int x, int y) {
    SOUI::SOffscreenImage image;
    image.width = w_;
    image.height = rt_->GetSize().cy;
    image.pixels.assign(rt_->GetPixelBits(), rt_->GetPixelBits() + w_ * image.height);
    return image.Pixel(x, y);
  }

 private:
  int w_;
  SOUI::SAutoRefPtr<SOUI::IRenderTarget> rt_;
};

// Checks the class by its registered name before the static cast. The checks are EXPECTs because
// the fatal ASSERT forms cannot be used in a function that returns a value; a missing skin is
// therefore reported and comes back as null.
template <class T>
T* SkinAs(const wchar_t* name) {
  SOUI::ISkinObj* skin = kittest::App().GetSkin(name);
  EXPECT_NE(skin, nullptr) << name;
  EXPECT_TRUE(skin && skin->IsClass(T::GetClassName())) << name;
  return static_cast<T*>(skin);
}

// The strip of states_h is 12x2 with three states, so state i starts at x = 4 * i; in states_v it
// starts at y = 2 * i. State 7 is held to the last index, 2, which gives x from 8 to 12.
TEST(ImgListSkin, StateRectanglesRunHorizontallyUnlessVertical) {
  auto* h = SkinAs<SOUI::SSkinImgList>(L"states_h");
  auto* v = SkinAs<SOUI::SSkinImgList>(L"states_v");
  struct {
    SOUI::SSkinImgList* skin;
    int state;
    CRect rect;
  } const cases[] = {
      {h, 0, CRect(0, 0, 4, 2)}, {h, 1, CRect(4, 0, 8, 2)}, {h, 2, CRect(8, 0, 12, 2)},
      {h, 7, CRect(8, 0, 12, 2)},  // beyond the count: the last state
      {v, 0, CRect(0, 0, 2, 2)}, {v, 1, CRect(0, 2, 2, 4)}, {v, 2, CRect(0, 4, 2, 6)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.skin->GetStateRect(c.state), c.rect) << c.state;
  EXPECT_EQ(h->GetSkinSize(), SOUI::CSize(4, 2));
  EXPECT_EQ(v->GetSkinSize(), SOUI::CSize(2, 2));
  EXPECT_EQ(h->GetStates(), 3);
  EXPECT_FALSE(h->IsVertical());
  EXPECT_TRUE(v->IsVertical());
}

TEST(ImgListSkin, DrawsTheStatesPictureStretched) {
  const uint32_t colours[] = {kRed, kGreen, kBlue};
  for (const wchar_t* name : {L"states_h", L"states_v"}) {
    for (int state = 0; state < 3; ++state) {
      Surface s(16, 8);
      kittest::App().GetSkin(name)->Draw(s.Get(), CRect(2, 2, 14, 6), static_cast<DWORD>(state));
      // The destination's right and bottom edges are exclusive: (13, 5) is the last pixel inside
      // and (14, 6) the first outside. Opposite corners are read because smoothing that reached
      // into a neighbouring state would tint the edges first.
      EXPECT_EQ(s.Pixel(2, 2), colours[state]) << name << state;
      EXPECT_EQ(s.Pixel(13, 5), colours[state]) << name << state;
      EXPECT_EQ(s.Pixel(1, 1), 0u) << "outside the destination stays transparent";
      EXPECT_EQ(s.Pixel(14, 6), 0u);
    }
  }
}

// A surface keeps smoothed copies of what it stretches for later frames: each frame matches a
// first drawing on a new surface, at any place, clip or alpha, and new pixels of the same
// bitmap are drawn as they are.
TEST(ImgListSkin, RepeatedStretchesMatchAFirstDrawing) {
  SOUI::IRenderFactory* factory = kittest::App().GetRenderFactory();
  SOUI::SAutoRefPtr<SOUI::IBitmap> bmp;
  ASSERT_TRUE(factory->CreateBitmap(&bmp));
  std::vector<uint32_t> gradient(6 * 4);
  // Each pixel has its own colour, so a shifted or wrongly scaled copy shows. Pixel 8 is column 2
  // of row 1: red 80, green 60.
  for (int i = 0; i < 24; ++i) gradient[static_cast<size_t>(i)] = Argb(255, 40 * (i % 6), 60 * (i / 6), 200);
  ASSERT_EQ(bmp->Init(6, 4, gradient.data()), S_OK);
  // The order matters to the kept surface: the first stretch, the same again, moved by (3, 1) at
  // the same size, under a narrower clip, back with alpha 100, and last at another size.
  struct {
    CRect dest;
    CRect clip;
    BYTE alpha;
  } const frames[] = {
      {CRect(0, 0, 17, 11), CRect(0, 0, 20, 12), 255}, {CRect(0, 0, 17, 11), CRect(0, 0, 20, 12), 255},
      {CRect(3, 1, 20, 12), CRect(0, 0, 20, 12), 255}, {CRect(3, 1, 20, 12), CRect(5, 2, 12, 9), 255},
      {CRect(0, 0, 17, 11), CRect(0, 0, 20, 12), 100}, {CRect(0, 0, 9, 7), CRect(0, 0, 20, 12), 255},
  };
  SOUI::SAutoRefPtr<SOUI::IRenderTarget> kept;
  factory->CreateRenderTarget(&kept, 20, 12);
  // Clears first, so that nothing of the previous frame shows through on the kept surface, and
  // pops the clip so that the next frame starts without it. The pixels are returned as a copy
  // because the target is drawn on again.
  auto draw = [&](SOUI::IRenderTarget* rt, const CRect& dest, const CRect& clip, BYTE alpha) {
    rt->Clear(RGBA(10, 10, 10, 255));
    rt->PushClipRect(clip);
    rt->DrawBitmapEx(dest, bmp, CRect(0, 0, 6, 4), SOUI::EM_STRETCH, alpha);
    rt->PopClip();
    return std::vector<uint32_t>(rt->GetPixelBits(), rt->GetPixelBits() + 20 * 12);
  };
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      // The second pass refills the same bitmap object, so copies recognised by the bitmap alone
      // would still show the old colours. Red 80 becomes 175.
      for (uint32_t& p : gradient) p = Argb(255, 255 - ((p >> 16) & 0xFF), 10, 10);
      ASSERT_EQ(bmp->Init(6, 4, gradient.data()), S_OK);
    }
    for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i) {
      SOUI::SAutoRefPtr<SOUI::IRenderTarget> fresh;
      factory->CreateRenderTarget(&fresh, 20, 12);
      EXPECT_EQ(draw(kept, frames[i].dest, frames[i].clip, frames[i].alpha),
                draw(fresh, frames[i].dest, frames[i].clip, frames[i].alpha))
          << "pass " << pass << " frame " << i;
    }
  }
}

// The 6x6 picture has margins of 2. Drawn at 20x20, the corners stay 2x2 while the middle 2 pixels
// stretch over 2 to 17, hence the samples on both sides of 1/2 and 17/18.
TEST(ImgFrameSkin, NinePatchKeepsTheMarginsUnscaled) {
  Surface s(20, 20);
  kittest::App().GetSkin(L"frame9")->Draw(s.Get(), CRect(0, 0, 20, 20), 0);
  struct {
    int x, y;
    uint32_t colour;
  } const cases[] = {
      {0, 0, kRed},     {1, 1, kRed},      {19, 19, kRed},   {18, 0, kRed},   {0, 19, kRed},
      {2, 0, kGreen},   {10, 1, kGreen},   {17, 19, kGreen},  // top and bottom sides
      {0, 2, kYellow},  {19, 10, kYellow},                      // left and right sides
      {2, 2, kBlue},    {10, 10, kBlue},   {17, 17, kBlue},    // centre
  };
  for (const auto& c : cases) EXPECT_EQ(s.Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(ImgFrameSkin, AlphaScalesThePicture) {
  Surface s(6, 6);
  // Drawn at its own size, so alpha is the only thing that changes the pixels.
  kittest::App().GetSkin(L"frame9")->Draw(s.Get(), CRect(0, 0, 6, 6), 0, 128);
  uint32_t p = s.Pixel(3, 3);
  EXPECT_EQ(p >> 24, 128u);
  EXPECT_EQ(p & 0xFFFFFF, 0x0000FFu);
}

TEST(ScrollbarSkin, KitPictureGridGivesThePartRectangles) {
  // Columns are states and rows are parts, in cells of 2x2. Both page parts share row 2, so
  // PAGEDOWN in state 3 starts at (6, 4). State 9 is held to the last column, and the gripper has
  // no cell, so its rectangle is empty.
  auto* sb = SkinAs<SOUI::SSkinScrollbar>(L"sb_kit");
  struct {
    int part, state;
    CRect rect;
  } const cases[] = {
      {SOUI::SB_PART_LINEUP, 0, CRect(0, 0, 2, 2)},   {SOUI::SB_PART_LINEDOWN, 1, CRect(2, 2, 4, 4)},
      {SOUI::SB_PART_PAGEUP, 2, CRect(4, 4, 6, 6)},   {SOUI::SB_PART_PAGEDOWN, 3, CRect(6, 4, 8, 6)},
      {SOUI::SB_PART_THUMB, 1, CRect(2, 6, 4, 8)},    {SOUI::SB_PART_CORNER, 0, CRect(0, 8, 2, 10)},
      {SOUI::SB_PART_GRIPPER, 0, CRect()},             {SOUI::SB_PART_THUMB, 9, CRect(6, 6, 8, 8)},
  };
  for (const auto& c : cases) EXPECT_EQ(sb->GetPartRect(c.part, c.state, true), c.rect) << c.part << "/" << c.state;
  EXPECT_EQ(sb->GetIdealSize(), 2);
  EXPECT_TRUE(sb->HasArrow());
}

TEST(ScrollbarSkin, DrawsThePartOfTheStateWord) {
  Surface s(4, 12);
  kittest::App().GetSkin(L"sb_kit")->Draw(s.Get(), CRect(0, 0, 4, 12), SOUI::MakeSbState(SOUI::SB_PART_THUMB, 2, true));
  // Thumb row (3) of state column 2: (40 * 3 + 10, 60 * 2, 200).
  EXPECT_EQ(s.Pixel(1, 6), Argb(255, 130, 120, 200));
  Surface none(4, 4);
  kittest::App().GetSkin(L"sb_kit")->Draw(none.Get(), CRect(0, 0, 4, 4), SOUI::MakeSbState(SOUI::SB_PART_GRIPPER, 0, true));
  EXPECT_EQ(none.Pixel(1, 1), 0u);
  // The part is in the low bits, the state is shifted by 16 and the flag by 24: 5 + 0x20000 +
  // 0x1000000.
  EXPECT_EQ(SOUI::MakeSbState(5, 2, true), 0x01020005u);
}

TEST(SkinTable, EntryWithoutItsPictureExistsAndDrawsNothing) {
  // A null skin means an unknown name only; an entry whose picture is missing still answers with
  // its declared states, so callers can draw it without a special case.
  SOUI::ISkinObj* skin = kittest::App().GetSkin(L"missing_picture");
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->GetStates(), 4);
  Surface s(4, 4);
  skin->Draw(s.Get(), CRect(0, 0, 4, 4), 0);
  EXPECT_EQ(s.Pixel(2, 2), 0u);
  EXPECT_EQ(kittest::App().GetSkin(L"no_such_skin"), nullptr);
}

// An application skin class derived from the scroll-bar skin, as the installer registers one.
class TestScrollbar : public SOUI::SSkinScrollbar {
  SOUI_CLASS_NAME(TestScrollbar, SOUI::SSkinScrollbar, L"testScrollbar")

 public:
  // The kit's own scroll-bar skin answers true for sb_kit, so false can only come from this
  // override.
  bool HasArrow() const override { return false; }
};

TEST(SkinFactory, RegistersWithoutReplacingAndCreatesByClassName) {
  SOUI::SApplication& app = kittest::App();
  // Registration comes before the table is loaded, since the element name testScrollbar is what
  // selects this class.
  EXPECT_TRUE(app.RegisterObjectFactory(SOUI::TplSObjectFactory<TestScrollbar>(), false));
  EXPECT_FALSE(app.RegisterObjectFactory(SOUI::TplSObjectFactory<TestScrollbar>(), false));
  EXPECT_STREQ(app.GetObjectFactoryMgr().BaseClassNameOf(L"testScrollbar", SOUI::Skin), L"scrollbar");
  // A registration under an existing kit name is refused and the kit's class stays.
  struct Impostor : SOUI::SSkinImgList {
    // Takes the name of the frame skin but derives from the image list, so the cast of frame_again
    // below would fail if it had replaced the kit's class.
    SOUI_CLASS_NAME(Impostor, SOUI::SSkinImgList, L"imgframe")
  };
  EXPECT_FALSE(app.RegisterObjectFactory(SOUI::TplSObjectFactory<Impostor>(), false));

  pugi::xml_document doc;
  doc.load_string("<skin><testScrollbar name=\"made_by_test\" src=\"png:scroll_kit\" states=\"4\"/>"
                  "<imgframe name=\"frame_again\" src=\"png:frame9\"/></skin>");
  EXPECT_EQ(app.LoadSkinTable(doc.document_element()), 2);
  // The dynamic cast tests the real C++ type, independently of the class names that IsClass
  // compares.
  auto* made = dynamic_cast<TestScrollbar*>(app.GetSkin(L"made_by_test"));
  ASSERT_NE(made, nullptr);
  // IsClass follows the chain of bases, testScrollbar to scrollbar to imglist; imgframe is not on
  // it.
  EXPECT_TRUE(made->IsClass(L"scrollbar"));
  EXPECT_TRUE(made->IsClass(L"imglist"));
  EXPECT_FALSE(made->IsClass(L"imgframe"));
  EXPECT_FALSE(made->HasArrow());
  EXPECT_NE(dynamic_cast<SOUI::SSkinImgFrame*>(app.GetSkin(L"frame_again")), nullptr);
}

}  // namespace
