// Resource provider lookups, image loading, the decoder choice and font fallback.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <vector>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "kit/bitmap32.h"
#include "kit/picture_frames.h"
#include "kit/pixel_blend.h"
#include "kit/work_meter.h"
#include "kit_test_env.h"

namespace {

std::string Text(const std::vector<BYTE>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<uint32_t> DecodeWhole(const std::vector<BYTE>& png, int& w, int& h);

TEST(PeProvider, TypeAndNameMatchWithoutRegardToCase) {
  SOUI::SAutoRefPtr<SOUI::IResProvider> pe;
  pe.Attach(new SOUI::SResProviderPE());
  ASSERT_TRUE(pe->Init(GetModuleHandleW(nullptr)));
  const wchar_t* const spellings[][2] = {
      {L"LAYOUT", L"LAYOUT_MAIN"}, {L"layout", L"layout_main"}, {L"Layout", L"Layout_Main"}, {L"png", L"states_h"}};
  for (const auto& s : spellings) EXPECT_TRUE(pe->HasResource(s[0], s[1])) << s[0] << ":" << s[1];
  EXPECT_FALSE(pe->HasResource(L"layout", L"no_such"));
  EXPECT_FALSE(pe->HasResource(L"png", L"layout_main"));
  std::vector<BYTE> bytes{1, 2, 3};
  EXPECT_FALSE(pe->GetRawBuffer(L"png", L"no_such", bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST(PeProvider, PrefersLanguage2052AndFallsBackToAnyOther) {
  std::vector<BYTE> bytes;
  ASSERT_TRUE(kittest::App().LoadRawBuffer(L"values:langtest", bytes));
  EXPECT_NE(Text(bytes).find("zh"), std::string::npos);
  ASSERT_TRUE(kittest::App().LoadRawBuffer(L"VALUES:EnglishOnly", bytes));
  EXPECT_NE(Text(bytes).find("en"), std::string::npos);
}

TEST(PeProvider, ReferencesNeedTypeAndName) {
  SOUI::SStringW type, name;
  EXPECT_TRUE(SOUI::SplitResRef(L"png:png_btn_ok_png", type, name));
  EXPECT_EQ(type, L"png");
  EXPECT_EQ(name, L"png_btn_ok_png");
  for (const wchar_t* bad : {L"", L"png", L":name", L"png:"}) EXPECT_FALSE(SOUI::SplitResRef(bad, type, name)) << bad;
  std::vector<BYTE> bytes;
  EXPECT_FALSE(kittest::App().LoadRawBuffer(L"layout_main", bytes));
}

TEST(ImageLoading, ResourceImagesDecodeWithTheGdiplusDecoder) {
  SOUI::SAutoRefPtr<SOUI::IBitmap> bmp;
  bmp.Attach(kittest::App().LoadImage2(L"PNG:Frame9"));
  ASSERT_NE(bmp.Get(), nullptr);
  EXPECT_EQ(bmp->Size(), SOUI::CSize(6, 6));
  EXPECT_EQ(bmp->GetPixelBits()[0], 0xFFFF0000u);  // red corner, premultiplied = straight when opaque
  SOUI::SAutoRefPtr<SOUI::IBitmap> half;
  half.Attach(SOUI::LOADIMAGE2(L"png:translucent"));
  ASSERT_NE(half.Get(), nullptr);
  EXPECT_EQ(half->GetPixelBits()[0] >> 24, 128u);  // alpha kept, colour premultiplied
  EXPECT_EQ(kittest::App().LoadImage2(L"png:no_such_picture"), nullptr);
  EXPECT_EQ(kittest::App().LoadImage2(L"layout:layout_main"), nullptr);  // not a picture
}

TEST(ImageLoading, PngDataIsDecodedWhenFirstNeeded) {
  std::vector<BYTE> png;
  ASSERT_TRUE(kittest::App().LoadRawBuffer(L"png:states_h", png));
  SOUI::SAutoRefPtr<SOUI::IBitmap> good, corrupt, notAnImage;
  kittest::App().GetRenderFactory()->CreateBitmap(&good);
  ASSERT_EQ(good->LoadFromMemory(png.data(), png.size()), S_OK);
  EXPECT_EQ(good->Size(), SOUI::CSize(12, 2));
  ASSERT_NE(good->GetPixelBits(), nullptr);
  EXPECT_EQ(good->GetPixelBits()[4], 0xFF00FF00u);  // second state: green
  // A PNG header over garbage: sized, but without pixels, so it draws nothing.
  std::vector<BYTE> broken(png.begin(), png.begin() + 33);
  broken.insert(broken.end(), 64, 0x5A);
  kittest::App().GetRenderFactory()->CreateBitmap(&corrupt);
  EXPECT_EQ(corrupt->LoadFromMemory(broken.data(), broken.size()), S_OK);
  EXPECT_EQ(corrupt->Size(), SOUI::CSize(12, 2));
  EXPECT_EQ(corrupt->GetPixelBits(), nullptr);
  SOUI::SAutoRefPtr<SOUI::IRenderTarget> rt;
  kittest::App().GetRenderFactory()->CreateRenderTarget(&rt, 4, 4);
  rt->DrawBitmapEx(SOUI::CRect(0, 0, 4, 4), corrupt, SOUI::CRect(0, 0, 4, 2), SOUI::EM_STRETCH);
  EXPECT_EQ(rt->GetPixelBits()[5], 0u);
  // Bytes that are no picture at all are refused at once.
  const char text[] = "not a picture";
  kittest::App().GetRenderFactory()->CreateBitmap(&notAnImage);
  EXPECT_EQ(notAnImage->LoadFromMemory(text, sizeof(text)), E_FAIL);
}

// Pictures are decoded ahead on a worker thread; whoever decodes one, its pixels are those the
// decoder gives, and pictures dropped before they are drawn (decoding or not) cost nothing.
TEST(ImageLoading, PicturesDecodedAheadMatchTheDecoder) {
  struct {
    const wchar_t* name;
    bool kept;
  } const cases[] = {{L"png:states_h", true}, {L"png:frame9", false}, {L"png:translucent", true},
                     {L"png:anim5", false},   {L"png:check8", true},  {L"png:btn4", true}};
  SOUI::IRenderFactory* factory = kittest::App().GetRenderFactory();
  std::vector<SOUI::SAutoRefPtr<SOUI::IBitmap>> bitmaps;
  std::vector<std::vector<BYTE>> encoded;
  // Several rounds, so that the worker is found at every stage: queued, decoding, done.
  for (int round = 0; round < 8; ++round) {
    for (const auto& c : cases) {
      std::vector<BYTE> png;
      ASSERT_TRUE(kittest::App().LoadRawBuffer(c.name, png)) << c.name;
      SOUI::SAutoRefPtr<SOUI::IBitmap> bmp;
      ASSERT_TRUE(factory->CreateBitmap(&bmp));
      ASSERT_EQ(bmp->LoadFromMemory(png.data(), png.size()), S_OK) << c.name;
      if (!c.kept) continue;  // released at once
      bitmaps.push_back(bmp);
      encoded.push_back(png);
    }
  }
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    int w = 0, h = 0;
    std::vector<uint32_t> expected;
    expected = DecodeWhole(encoded[i], w, h);
    ASSERT_EQ(bitmaps[i]->Size(), SOUI::CSize(w, h)) << i;
    const uint32_t* bits = bitmaps[i]->GetPixelBits();
    ASSERT_NE(bits, nullptr) << i;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bits)) << i;
    EXPECT_EQ(bitmaps[i]->GetPixelBits(), bits) << "taken once, kept";
  }
}

// The reference: the picture as GDI+ decodes it, premultiplied with the kit's arithmetic (the
// kit's GDI+ session is up while the tests run).
std::vector<uint32_t> DecodeWhole(const std::vector<BYTE>& png, int& w, int& h) {
  std::vector<uint32_t> pixels;
  IStream* stream = SHCreateMemStream(png.data(), static_cast<UINT>(png.size()));
  if (!stream) {
    ADD_FAILURE() << "no stream";
    return pixels;
  }
  {
    Gdiplus::Bitmap image(stream);
    w = static_cast<int>(image.GetWidth());
    h = static_cast<int>(image.GetHeight());
    Gdiplus::Rect rect(0, 0, w, h);
    Gdiplus::BitmapData data{};
    if (image.GetLastStatus() == Gdiplus::Ok &&
        image.LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
      for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
        for (int x = 0; x < w; ++x) pixels.push_back(SOUI::PremultiplyPixel(row[x]));
      }
      image.UnlockBits(&data);
    }
  }
  stream->Release();
  EXPECT_EQ(pixels.size(), static_cast<size_t>(w) * static_cast<size_t>(h)) << "GDI+ did not decode it";
  return pixels;
}

BOOL CALLBACK AddInstallerPicture(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  if (!IS_INTRESOURCE(name) && std::wstring(name).rfind(L"PNG_", 0) == 0) {
    reinterpret_cast<std::vector<std::wstring>*>(names)->push_back(name);
  }
  return TRUE;
}

// The kit reads the installer's pictures with its own decoder (no GDI+ or imaging codecs on the
// way to the first frame): every one of them gives the very pixels GDI+ gives.
TEST(ImageLoading, KitDecoderGivesGdiplusPixelsForEveryInstallerPicture) {
  std::vector<std::wstring> names;
  EnumResourceNamesW(GetModuleHandleW(nullptr), L"PNG", AddInstallerPicture, reinterpret_cast<LONG_PTR>(&names));
  ASSERT_EQ(names.size(), static_cast<size_t>(KIT_TEST_INSTALLER_PICTURES));
  SOUI::IImgDecoderFactory* decoder = kittest::App().GetRenderFactory()->GetImgDecoderFactory();
  for (const std::wstring& name : names) {
    std::vector<BYTE> png;
    ASSERT_TRUE(kittest::App().LoadRawBuffer((L"png:" + name).c_str(), png));
    int w = 0, h = 0, gw = 0, gh = 0;
    std::vector<uint32_t> ours;
    ASSERT_TRUE(decoder->Decode(png.data(), png.size(), w, h, ours)) << std::string(name.begin(), name.end());
    const std::vector<uint32_t> reference = DecodeWhole(png, gw, gh);
    ASSERT_EQ(SOUI::CSize(w, h), SOUI::CSize(gw, gh)) << std::string(name.begin(), name.end());
    EXPECT_TRUE(ours == reference) << std::string(name.begin(), name.end());
  }
}

// Every pixel of frame k of a strip decoded whole, against the frame drawn out of frames.
void ExpectFrameIs(const std::vector<uint32_t>& whole, int wholeWidth, const SOUI::CRect& at, const uint32_t* frame,
                   const std::string& what) {
  for (int y = 0; y < at.Height(); ++y) {
    const uint32_t* expected = whole.data() + static_cast<size_t>(at.top + y) * wholeWidth + at.left;
    const uint32_t* got = frame + static_cast<size_t>(y) * at.Width();
    ASSERT_TRUE(std::equal(expected, expected + at.Width(), got)) << what << ", row " << y;
  }
}

// Frames cut out of a strip while it decodes with the kit's own row reader are the frames of
// the picture the image decoder gives whole: every row filter, stored and compressed data,
// RGB and RGBA, several data chunks, side by side and stacked; equal frames may share pixels.
TEST(PictureFrames, CutFramesEqualTheWholeDecoding) {
  struct {
    const wchar_t* name;
    int frames;
    bool vertical;
  } const cases[] = {{L"png:strip_rgba", 4, false}, {L"png:strip_stored_rgb", 4, false},
                     {L"png:strip_vertical", 4, true}, {L"png:anim5", 5, false}, {L"png:states_v", 3, true}};
  for (const auto& c : cases) {
    std::vector<BYTE> png;
    ASSERT_TRUE(kittest::App().LoadRawBuffer(c.name, png)) << c.name;
    int w = 0, h = 0;
    const std::vector<uint32_t> whole = DecodeWhole(png, w, h);
    auto frames = SOUI::SPictureFrames::Cut(png.data(), png.size(), c.frames, c.vertical);
    ASSERT_NE(frames, nullptr) << c.name;
    ASSERT_EQ(frames->Count(), c.frames);
    std::vector<uint32_t> frame(static_cast<size_t>(frames->FrameSize().cx) * frames->FrameSize().cy, 0xDEADBEEF);
    for (int k = 0; k < c.frames; ++k) {
      frames->Draw(k, frame.data());
      ExpectFrameIs(whole, w, frames->FrameRect(k), frame.data(), "frame " + std::to_string(k));
      // Cut on its own, as while the worker still cuts the strip.
      std::fill(frame.begin(), frame.end(), 0xDEADBEEF);
      auto alone = SOUI::SPictureFrames::CutOne(png.data(), png.size(), c.frames, c.vertical, k);
      ASSERT_NE(alone, nullptr) << c.name << " frame " << k;
      ASSERT_EQ(alone->Count(), 1);
      alone->Draw(0, frame.data());
      ExpectFrameIs(whole, w, frames->FrameRect(k), frame.data(), "frame " + std::to_string(k) + " alone");
    }
    EXPECT_EQ(SOUI::SPictureFrames::CutOne(png.data(), png.size(), c.frames, c.vertical, c.frames), nullptr);
  }
}

TEST(PictureFrames, DamagedOrUnusualDataIsLeftToTheDecoder) {
  std::vector<BYTE> png;
  ASSERT_TRUE(kittest::App().LoadRawBuffer(L"png:strip_rgba", png));
  ASSERT_NE(SOUI::SPictureFrames::Cut(png.data(), png.size(), 4, false), nullptr);
  EXPECT_EQ(SOUI::SPictureFrames::Cut(png.data(), png.size(), 3, false), nullptr) << "28 pixels are not 3 frames";
  std::vector<BYTE> flipped = png;
  flipped[flipped.size() - 20] ^= 0x40;  // inside the data: its checksum no longer matches
  EXPECT_EQ(SOUI::SPictureFrames::Cut(flipped.data(), flipped.size(), 4, false), nullptr);
  std::vector<BYTE> cut(png.begin(), png.begin() + static_cast<ptrdiff_t>(png.size() / 2));
  EXPECT_EQ(SOUI::SPictureFrames::Cut(cut.data(), cut.size(), 4, false), nullptr);
  for (const std::vector<BYTE>* bad : {&flipped, &cut}) {
    EXPECT_EQ(SOUI::SPictureFrames::CutOne(bad->data(), bad->size(), 4, false, 0), nullptr);
  }
  // A gamma chunk may change what the decoder gives: not a plain PNG.
  std::vector<BYTE> gamma(png.begin(), png.begin() + 33);
  const BYTE chunk[] = {0, 0, 0, 4, 'g', 'A', 'M', 'A', 0, 0, 0xB1, 0x8F, 0x0B, 0xFC, 0x61, 0x05};
  gamma.insert(gamma.end(), chunk, chunk + sizeof(chunk));
  gamma.insert(gamma.end(), png.begin() + 33, png.end());
  int w = 0, h = 0;
  EXPECT_TRUE(SOUI::PngHeaderSize(gamma.data(), gamma.size(), w, h));
  EXPECT_EQ(SOUI::SPictureFrames::Cut(gamma.data(), gamma.size(), 4, false), nullptr);
}

// The installer's animation strips, held as frames by their skins' bitmaps, draw every frame
// exactly as the strip decoded whole did (so each animation looks as before), and are never
// held whole.
TEST(PictureFrames, InstallerStripsDrawEveryFrameAsWhenDecodedWhole) {
  struct {
    const wchar_t* name;
    int frames;
  } const strips[] = {{L"png:png_animate_request_png", 115},       {L"png:png_animate_install1_png", 10},
                      {L"png:png_animate_install2_png", 8},        {L"png:png_animate_install3_png", 10},
                      {L"png:png_animate_install4_png", 9},        {L"png:png_animate_install_finished_png", 67}};
  SOUI::IRenderFactory* factory = kittest::App().GetRenderFactory();
  for (const auto& strip : strips) {
    std::vector<BYTE> png;
    ASSERT_TRUE(kittest::App().LoadRawBuffer(strip.name, png)) << strip.name;
    int w = 0, h = 0;
    std::vector<uint32_t> whole = DecodeWhole(png, w, h);
    SOUI::SAutoRefPtr<SOUI::IBitmap> decodedWhole, held;
    factory->CreateBitmap(&decodedWhole);
    decodedWhole->Init(w, h, whole.data());
    SOUI::SAutoRefPtr<SOUI::IBitmap> bmp;
    bmp.Attach(kittest::App().LoadImage2(strip.name));
    auto* own = dynamic_cast<SOUI::SBitmap32*>(bmp.Get());
    ASSERT_NE(own, nullptr);
    own->UseAsFrames(strip.frames, false);
    ASSERT_NE(own->Frames(), nullptr) << strip.name;
    const int fw = w / strip.frames;
    SOUI::SAutoRefPtr<SOUI::IRenderTarget> expected, got;
    factory->CreateRenderTarget(&expected, fw, h);
    factory->CreateRenderTarget(&got, fw, h);
    for (int k = 0; k < strip.frames; ++k) {
      const SOUI::CRect src(k * fw, 0, (k + 1) * fw, h), dest(0, 0, fw, h);
      // Over a background, as in the window: the main picture, then the frame (plain and nine-patch).
      for (SOUI::IRenderTarget* rt : {expected.Get(), got.Get()}) rt->Clear(RGB(20, 30, 70) | 0xFF000000);
      expected->DrawBitmapEx(dest, decodedWhole, src, SOUI::EM_STRETCH, 200);
      got->DrawBitmapEx(dest, bmp, src, SOUI::EM_STRETCH, 200);
      expected->DrawBitmap9Patch(dest, decodedWhole, src, SOUI::CRect(), SOUI::EM_STRETCH);
      got->DrawBitmap9Patch(dest, bmp, src, SOUI::CRect(), SOUI::EM_STRETCH);
      ASSERT_TRUE(std::equal(expected->GetPixelBits(), expected->GetPixelBits() + static_cast<size_t>(fw) * h,
                             got->GetPixelBits()))
          << strip.name << " frame " << k;
    }
    EXPECT_LT(own->Frames()->HeldBytes(), whole.size() * sizeof(uint32_t) / 4) << "held as frames, not whole";
    // Asked for every pixel at once, the strip is put together exactly.
    const uint32_t* all = bmp->GetPixelBits();
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), all));
  }
}

// The start animation drawn at once, while the worker is still cutting the strip (its frames
// are then cut on their own), and on after the worker has it: every frame as when decoded whole.
TEST(PictureFrames, FramesDrawnWhileTheStripIsCutAreItsFrames) {
  const wchar_t name[] = L"png:png_animate_request_png";
  const int count = 115;
  std::vector<BYTE> png;
  ASSERT_TRUE(kittest::App().LoadRawBuffer(name, png));
  int w = 0, h = 0;
  const std::vector<uint32_t> whole = DecodeWhole(png, w, h);
  SOUI::IRenderFactory* factory = kittest::App().GetRenderFactory();
  SOUI::SAutoRefPtr<SOUI::IBitmap> decodedWhole;
  factory->CreateBitmap(&decodedWhole);
  decodedWhole->Init(w, h, whole.data());
  SOUI::SAutoRefPtr<SOUI::IRenderTarget> expectedRt, gotRt;
  const int fw = w / count;
  factory->CreateRenderTarget(&expectedRt, fw, h);
  factory->CreateRenderTarget(&gotRt, fw, h);
  SOUI::SAutoRefPtr<SOUI::IBitmap> bmp;
  bmp.Attach(kittest::App().LoadImage2(name));
  auto* own = dynamic_cast<SOUI::SBitmap32*>(bmp.Get());
  ASSERT_NE(own, nullptr);
  own->UseAsFrames(count, false);  // the worker starts cutting it now
  for (int k = 0; k < count; k += 3) {
    const SOUI::CRect src(k * fw, 0, (k + 1) * fw, h), dest(0, 0, fw, h);
    for (SOUI::IRenderTarget* rt : {expectedRt.Get(), gotRt.Get()}) rt->Clear(RGB(20, 30, 70) | 0xFF000000);
    expectedRt->DrawBitmapEx(dest, decodedWhole, src, SOUI::EM_STRETCH, 255);
    gotRt->DrawBitmapEx(dest, bmp, src, SOUI::EM_STRETCH, 255);
    ASSERT_TRUE(std::equal(expectedRt->GetPixelBits(), expectedRt->GetPixelBits() + static_cast<size_t>(fw) * h,
                           gotRt->GetPixelBits()))
        << "frame " << k;
  }
  ASSERT_NE(own->Frames(), nullptr) << "taken from the worker in the end";
}

// A picture no page shows again lets go of its frames, whether the worker still cuts them or
// they were taken; it keeps its size and draws nothing from then on.
TEST(PictureFrames, DroppedStripsLetGoOfTheirFrames) {
  for (const bool takenFirst : {false, true}) {
    SOUI::SAutoRefPtr<SOUI::IBitmap> bmp;
    bmp.Attach(kittest::App().LoadImage2(L"png:png_animate_request_png"));
    auto* own = dynamic_cast<SOUI::SBitmap32*>(bmp.Get());
    ASSERT_NE(own, nullptr);
    const SOUI::CSize size = bmp->Size();
    own->UseAsFrames(115, false);
    if (takenFirst) ASSERT_NE(own->Frames(), nullptr);
    bmp->DropPixels();
    EXPECT_EQ(own->Frames(), nullptr) << (takenFirst ? "taken" : "being cut");
    EXPECT_EQ(bmp->GetPixelBits(), nullptr);
    SOUI::CRect src(0, 0, size.cx / 115, size.cy);
    int w = 0, h = 0;
    EXPECT_EQ(bmp->GetPartBits(src, w, h), nullptr);
    EXPECT_EQ(bmp->Size(), size);
  }
}

TEST(ImageLoading, OnlyTheGdiplusDecoderNameGivesAFactory) {
  struct {
    const wchar_t* name;
    bool made;
  } const cases[] = {{L"imgdecoder-gdip", true}, {L"imgdecoder-wic", false}, {L"imgdecoder-stb", false},
                     {L"imgdecoder-png", false}, {L"IMGDECODER-GDIP", false}, {L"", false}};
  for (const auto& c : cases) {
    SOUI::SAutoRefPtr<SOUI::IImgDecoderFactory> f;
    EXPECT_EQ(SOUI::CreateImgDecoderFactory(c.name, &f), c.made) << c.name;
    EXPECT_EQ(f.Get() != nullptr, c.made) << c.name;
  }
  // Without a decoder no bitmap loads.
  SOUI::SAutoRefPtr<SOUI::IRenderFactory> bare;
  bare.Attach(new SOUI::SRenderFactory_GDI());
  SOUI::SAutoRefPtr<SOUI::IBitmap> bmp;
  ASSERT_TRUE(bare->CreateBitmap(&bmp));
  std::vector<BYTE> png;
  ASSERT_TRUE(kittest::App().LoadRawBuffer(L"png:frame9", png));
  EXPECT_EQ(bmp->LoadFromMemory(png.data(), png.size()), E_FAIL);
}

TEST(Fonts, MissingFacesFallBackToAnInstalledCjkFace) {
  for (const wchar_t* face : {L"微软雅黑", L"宋体", L"No Such Face 123"}) {
    SOUI::SStringW resolved = SOUI::ResolveFontFace(face);
    EXPECT_TRUE(SOUI::IsFontFaceInstalled(resolved)) << face;
    if (!SOUI::IsFontFaceInstalled(face)) {
      EXPECT_NE(resolved, face);
    }
  }
  EXPECT_FALSE(SOUI::IsFontFaceInstalled(L"No Such Face 123"));
  // The fallback draws Chinese: a line of it leaves ink.
  SOUI::SAutoRefPtr<SOUI::IRenderTarget> rt;
  kittest::App().GetRenderFactory()->CreateRenderTarget(&rt, 120, 30);
  SOUI::SFontDesc font = SOUI::ParseFontDesc(L"face:No Such Face 123,size:18", SOUI::SFontDesc());
  rt->DrawText(L"中文字体", SOUI::CRect(0, 0, 120, 30), font, RGBA(0, 0, 0, 255), DT_SINGLELINE);
  int inked = 0;
  for (int i = 0; i < 120 * 30; ++i) inked += (rt->GetPixelBits()[i] >> 24) > 128;
  EXPECT_GT(inked, 30);
}

// Drawn text is kept for later frames: the same label comes out the same, another text or a
// narrower clip is drawn anew.
TEST(Fonts, RedrawnTextMatchesItsFirstDrawing) {
  SOUI::IRenderFactory* factory = kittest::App().GetRenderFactory();
  const SOUI::SFontDesc font = SOUI::ParseFontDesc(L"size:16", SOUI::SFontDesc());
  const SOUI::CRect box(0, 0, 80, 24);
  auto draw = [&](const wchar_t* text, int clipRight) {
    SOUI::SAutoRefPtr<SOUI::IRenderTarget> rt;
    factory->CreateRenderTarget(&rt, 80, 24);
    rt->PushClipRect(SOUI::CRect(0, 0, clipRight, 24));
    rt->DrawText(text, box, font, RGBA(0, 0, 0, 255), DT_SINGLELINE | DT_VCENTER);
    rt->PopClip();
    return std::vector<uint32_t>(rt->GetPixelBits(), rt->GetPixelBits() + 80 * 24);
  };
  auto inkRightOf = [](const std::vector<uint32_t>& pixels, int x0) {
    int inked = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = x0; x < 80; ++x) inked += pixels[static_cast<size_t>(y * 80 + x)] != 0;
    }
    return inked;
  };
  const std::vector<uint32_t> first = draw(L"12% 88888", 80);
  const std::vector<uint32_t> other = draw(L"13% 88888", 80);
  const std::vector<uint32_t> again = draw(L"12% 88888", 80);
  const std::vector<uint32_t> clipped = draw(L"12% 88888", 30);
  EXPECT_GT(inkRightOf(first, 30), 0);
  EXPECT_NE(first, other);
  EXPECT_EQ(first, again);
  EXPECT_EQ(inkRightOf(clipped, 30), 0);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 30; ++x) {
      const size_t i = static_cast<size_t>(y * 80 + x);
      ASSERT_EQ(clipped[i], first[i]) << x << "," << y;
    }
  }
}

// A label sliding out across the edge of the target (as a page slides away) is drawn by GDI+
// once: each later position shows the part of the same layer that is still inside.
TEST(Fonts, SlidingTextIsDrawnOnceAndShowsTheSamePixels) {
  SOUI::IRenderFactory* factory = kittest::App().GetRenderFactory();
  const SOUI::SFontDesc font = SOUI::ParseFontDesc(L"size:16", SOUI::SFontDesc());
  constexpr int kWidth = 120, kHeight = 24;
  auto draw = [&](int left) {
    SOUI::SAutoRefPtr<SOUI::IRenderTarget> rt;
    factory->CreateRenderTarget(&rt, kWidth, kHeight);
    rt->DrawText(L"sliding 7 label", SOUI::CRect(left, 0, left + 100, kHeight), font, RGBA(0, 0, 0, 255),
                 DT_SINGLELINE | DT_VCENTER);
    return std::vector<uint32_t>(rt->GetPixelBits(), rt->GetPixelBits() + kWidth * kHeight);
  };
  const long long layersBefore = SOUI::KitWork().textLayers;
  const std::vector<uint32_t> whole = draw(0);
  EXPECT_EQ(SOUI::KitWork().textLayers, layersBefore + 1);
  for (int left : {10, 45, 80, -30}) {
    const std::vector<uint32_t> moved = draw(left);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = std::max(0, left); x < std::min(kWidth, left + 100); ++x) {
        ASSERT_EQ(moved[static_cast<size_t>(y * kWidth + x)], whole[static_cast<size_t>(y * kWidth + x - left)])
            << "left " << left << " at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(SOUI::KitWork().textLayers, layersBefore + 1);
}

// Columns of a drawn line: whether the upper half and the lower half of each column has ink.
struct Ink {
  std::vector<bool> upper, lower;
  int Rightmost() const {
    for (int x = static_cast<int>(lower.size()) - 1; x >= 0; --x) {
      if (upper[static_cast<size_t>(x)] || lower[static_cast<size_t>(x)]) return x;
    }
    return -1;
  }
};

Ink DrawLine(const wchar_t* text, UINT format, int width) {
  SOUI::SAutoRefPtr<SOUI::IRenderTarget> rt;
  kittest::App().GetRenderFactory()->CreateRenderTarget(&rt, 200, 24);
  rt->DrawText(text, SOUI::CRect(0, 0, width, 24), SOUI::ParseFontDesc(L"size:16", SOUI::SFontDesc()),
               RGBA(0, 0, 0, 255), format);
  Ink ink{std::vector<bool>(200), std::vector<bool>(200)};
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 200; ++x) {
      if ((rt->GetPixelBits()[y * 200 + x] >> 24) > 100) (y < 12 ? ink.upper : ink.lower)[static_cast<size_t>(x)] = true;
    }
  }
  return ink;
}

TEST(Fonts, EllipsisEndsSingleLinesThatDoNotFit) {
  const wchar_t* text = L"WWWWWWWWWWWWWWWWWWWW";
  Ink clipped = DrawLine(text, DT_SINGLELINE | DT_VCENTER, 80);
  Ink dotted = DrawLine(text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, 80);
  ASSERT_GE(clipped.Rightmost(), 60);
  ASSERT_GE(dotted.Rightmost(), 40);
  EXPECT_LT(dotted.Rightmost(), 80);
  // Plain clipping cuts a tall letter at the edge; the ellipsis ends in low dots.
  EXPECT_TRUE(clipped.upper[static_cast<size_t>(clipped.Rightmost())] ||
              clipped.upper[static_cast<size_t>(clipped.Rightmost() - 1)]);
  for (int x = dotted.Rightmost() - 5; x <= dotted.Rightmost(); ++x) EXPECT_FALSE(dotted.upper[static_cast<size_t>(x)]) << x;
  // Text that fits is drawn whole either way.
  EXPECT_EQ(DrawLine(L"WW", DT_SINGLELINE | DT_END_ELLIPSIS, 80).Rightmost(), DrawLine(L"WW", DT_SINGLELINE, 80).Rightmost());
}

TEST(Fonts, DescriptorKeysOverrideTheBase) {
  SOUI::SFontDesc base;
  base.face = L"宋体";
  base.size = 15;
  SOUI::SFontDesc f = SOUI::ParseFontDesc(L"face:微软雅黑,size:18,bold:1", base);
  EXPECT_EQ(f.face, L"微软雅黑");
  EXPECT_EQ(f.size, 18);
  EXPECT_TRUE(f.bold);
  EXPECT_FALSE(f.italic);
  SOUI::SFontDesc g = SOUI::ParseFontDesc(L"italic:1", base);
  EXPECT_EQ(g.face, L"宋体");
  EXPECT_EQ(g.size, 15);
  EXPECT_TRUE(g.italic);
  EXPECT_EQ(SOUI::ParseFontDesc(L"", base), base);
}

TEST(Colours, AllNotationsParse) {
  struct {
    const wchar_t* text;
    COLORREF colour;
  } const cases[] = {{L"#f61659FF", RGBA(0xf6, 0x16, 0x59, 0xff)}, {L"#ffffff4d", RGBA(255, 255, 255, 0x4d)},
                     {L"#385e8b", RGBA(0x38, 0x5e, 0x8b, 255)},     {L"rgb(255,0,0)", RGBA(255, 0, 0, 255)},
                     {L"rgba(0,0,0,0)", RGBA(0, 0, 0, 0)},          {L" rgba(1, 2, 3, 4) ", RGBA(1, 2, 3, 4)}};
  for (const auto& c : cases) {
    COLORREF got = 0;
    EXPECT_TRUE(SOUI::ParseColor(c.text, got)) << c.text;
    EXPECT_EQ(got, c.colour) << c.text;
  }
  for (const wchar_t* bad : {L"", L"#12345", L"#gg0000", L"rgb(1,2)", L"rgb(256,0,0)", L"red"}) {
    COLORREF got;
    EXPECT_FALSE(SOUI::ParseColor(bad, got)) << bad;
  }
  COLORREF warn = 0;
  EXPECT_TRUE(kittest::App().GetColor(L"warn", warn));
  EXPECT_EQ(kittest::App().ResolveValue(L"@color/warn"), L"#F61659FF");
  EXPECT_EQ(kittest::App().ResolveValue(L"@string/title"), L"测试窗口");
  EXPECT_EQ(kittest::App().ResolveValue(L"@string/none"), L"@string/none");
}

}  // namespace
