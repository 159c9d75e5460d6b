#include "kit/text_gdip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/attribute_values.h"
#include "kit/pixel_blend.h"
#include "kit/text_layer_cache.h"
#include "kit/work_meter.h"

namespace SOUI {
namespace {

struct TextCache {
  std::map<SStringW, std::unique_ptr<Gdiplus::FontFamily>> families;
  std::map<SStringW, std::unique_ptr<Gdiplus::Font>> fonts;
  std::unique_ptr<Gdiplus::Bitmap> measureBitmap;
  std::unique_ptr<Gdiplus::Graphics> measureGraphics;
  STextLayerCache layers;
};

TextCache& Cache() {
  static TextCache cache;
  return cache;
}

// Releases dependents first: the Graphics before the bitmap it draws on, and the fonts before
// their families.
void ClearTextCache() {
  TextCache& c = Cache();
  c.measureGraphics.reset();
  c.measureBitmap.reset();
  c.fonts.clear();
  c.families.clear();
  c.layers.Clear();
}

SStringW FontKey(const SStringW& face, const SFontDesc& font) {
  return face + L"|" + WideFromUtf8(std::to_string(font.size).c_str()) + (font.bold ? L"b" : L"") + (font.italic ? L"i" : L"") +
         (font.underline ? L"u" : L"") + (font.strike ? L"s" : L"");
}

// Returns a font owned by the cache, made on first use. The pointer is valid until ClearTextCache
// runs, so callers use it within their session and do not delete it.
Gdiplus::Font* FontFor(const SFontDesc& font) {
  GdiplusSession::AddCleanup(ClearTextCache);
  SStringW face = ResolveFontFace(font.face);
  TextCache& c = Cache();
  SStringW key = FontKey(face, font);
  auto it = c.fonts.find(key);
  if (it != c.fonts.end()) return it->second.get();
  // The lookup creates an empty slot for a new face, which the next line fills; all sizes and
  // styles of a face share that family.
  auto& family = c.families[face];
  if (!family) family = std::make_unique<Gdiplus::FontFamily>(face.c_str());
  INT style = Gdiplus::FontStyleRegular;
  if (font.bold) style |= Gdiplus::FontStyleBold;
  if (font.italic) style |= Gdiplus::FontStyleItalic;
  if (font.underline) style |= Gdiplus::FontStyleUnderline;
  if (font.strike) style |= Gdiplus::FontStyleStrikeout;
  // A size of 0 or less becomes 12; UnitPixel makes the size count in pixels, whatever the
  // resolution of the target.
  auto made = std::make_unique<Gdiplus::Font>(family.get(), static_cast<Gdiplus::REAL>(font.size > 0 ? font.size : 12),
                                              style, Gdiplus::UnitPixel);
  Gdiplus::Font* result = made.get();
  c.fonts[key] = std::move(made);
  return result;
}

// Measuring needs a Graphics but draws nothing, so a 1x1 bitmap is enough. Its text hint matches
// the one in DrawLayer, as the hint can change glyph widths.
Gdiplus::Graphics* MeasureGraphics() {
  TextCache& c = Cache();
  if (!c.measureGraphics) {
    c.measureBitmap = std::make_unique<Gdiplus::Bitmap>(1, 1, PixelFormat32bppPARGB);
    c.measureGraphics = std::make_unique<Gdiplus::Graphics>(c.measureBitmap.get());
    c.measureGraphics->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  }
  return c.measureGraphics.get();
}

void SetupFormat(Gdiplus::StringFormat& fmt, UINT format) {
  // Lines taller than the box still draw (clipped), as GDI text does.
  INT flags = fmt.GetFormatFlags() & ~(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsLineLimit);
  // Wraps only when DT_WORDBREAK is set without DT_SINGLELINE, the same test DrawLayer uses to
  // decide whether the text is one line.
  if ((format & DT_SINGLELINE) || !(format & DT_WORDBREAK)) flags |= Gdiplus::StringFormatFlagsNoWrap;
  fmt.SetFormatFlags(flags);
  fmt.SetAlignment((format & DT_CENTER)  ? Gdiplus::StringAlignmentCenter
                   : (format & DT_RIGHT) ? Gdiplus::StringAlignmentFar
                                         : Gdiplus::StringAlignmentNear);
  fmt.SetLineAlignment((format & DT_VCENTER)  ? Gdiplus::StringAlignmentCenter
                       : (format & DT_BOTTOM) ? Gdiplus::StringAlignmentFar
                                              : Gdiplus::StringAlignmentNear);
  // Single-line text gets no GDI+ trimming, because DrawLayer has already shortened it with
  // FitWithEllipsis.
  fmt.SetTrimming((format & DT_END_ELLIPSIS) && !(format & DT_SINGLELINE) ? Gdiplus::StringTrimmingEllipsisCharacter
                                                                          : Gdiplus::StringTrimmingNone);
}

// Width of a single line of text.
Gdiplus::REAL LineWidth(const SStringW& text, Gdiplus::Font* font) {
  Gdiplus::StringFormat fmt(Gdiplus::StringFormat::GenericTypographic());
  // Trailing spaces count, so a prefix that ends in a space is not measured too narrow when the
  // ellipsis search compares widths.
  fmt.SetFormatFlags(fmt.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
  Gdiplus::RectF bounds;
  MeasureGraphics()->MeasureString(text.c_str(), static_cast<INT>(text.size()), font,
                                   Gdiplus::RectF(0, 0, 100000.0f, 100000.0f), &fmt, &bounds);
  return bounds.Width;
}

// The text cut to fit width with "..." at its end (GDI+ trimming is not reliable everywhere,
// so the kit shortens the text itself). Text that fits comes back unchanged.
SStringW FitWithEllipsis(const SStringW& text, Gdiplus::Font* font, int width) {
  if (LineWidth(text, font) <= static_cast<Gdiplus::REAL>(width)) return text;
  // Binary search: for 8 characters of which 5 fit with the dots, mid 4 fits, 6 does not and 5
  // does, leaving low 5 and high 6. If not even one character fits, low stays 0 and the result is
  // "..." alone.
  size_t low = 0, high = text.size();  // the longest prefix that fits lies in [low, high)
  while (low + 1 < high) {
    size_t mid = (low + high) / 2;
    if (LineWidth(text.substr(0, mid) + L"...", font) <= static_cast<Gdiplus::REAL>(width)) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return text.substr(0, low) + L"...";
}

// The text alone in a transparent layer the size of area (premultiplied, rows top-down): the
// result does not depend on how GDI+ treats memory it does not own, and it can be kept.
bool DrawLayer(const SStringW& text, const CRect& rc, const CRect& area, const SFontDesc& font, COLORREF color,
               UINT format, std::vector<uint32_t>& pixels) {
  // Declared first so that it is destroyed last, after the bitmap and the other GDI+ objects
  // below.
  GdiplusSession session;
  if (!session.Ok()) return false;
  Gdiplus::Font* gdipFont = FontFor(font);
  bool oneLine = (format & DT_SINGLELINE) || !(format & DT_WORDBREAK);
  const SStringW shown = (format & DT_END_ELLIPSIS) && oneLine ? FitWithEllipsis(text, gdipFont, rc.Width()) : text;
  Gdiplus::Bitmap layer(area.Width(), area.Height(), PixelFormat32bppPARGB);
  {
    // The inner block ends the Graphics before LockBits, so the drawing is complete when the
    // pixels are read.
    Gdiplus::Graphics g(&layer);
    g.Clear(Gdiplus::Color(0, 0, 0, 0));
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    Gdiplus::StringFormat fmt(Gdiplus::StringFormat::GenericTypographic());
    SetupFormat(fmt, format);
    Gdiplus::SolidBrush brush(Gdiplus::Color(GetAValue(color), GetRValue(color), GetGValue(color), GetBValue(color)));
    // The layout keeps the full box even when area is only a part of it: with rc.left 10 and
    // area.left 30 it starts at -20, so alignment and wrapping do not change with the clipping.
    Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(rc.left - area.left), static_cast<Gdiplus::REAL>(rc.top - area.top),
                          static_cast<Gdiplus::REAL>(rc.Width()), static_cast<Gdiplus::REAL>(rc.Height()));
    g.DrawString(shown.c_str(), static_cast<INT>(shown.size()), gdipFont, layout, &fmt, &brush);
  }
  Gdiplus::BitmapData data{};
  Gdiplus::Rect lockRect(0, 0, area.Width(), area.Height());
  if (layer.LockBits(&lockRect, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) return false;
  pixels.resize(static_cast<size_t>(area.Width()) * static_cast<size_t>(area.Height()));
  for (int y = 0; y < area.Height(); ++y) {
    // Stride is in bytes and may differ from the row's width, hence the copy row by row into a
    // tightly packed vector.
    const uint32_t* src = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
    std::copy(src, src + area.Width(), pixels.begin() + static_cast<size_t>(y) * static_cast<size_t>(area.Width()));
  }
  layer.UnlockBits(&data);
  return true;
}

// The part of the box a text layer is drawn for: the whole box up to a label's size, else only
// what shows (area, inside the box).
CRect LayerAreaFor(const CRect& box, const CRect& area) {
  // 65536 pixels: a 300 x 200 box (60000) is drawn whole, a 400 x 200 one (80000) only where it
  // shows. The product is 64-bit so that a huge box cannot overflow it.
  constexpr long long kWholeBoxPixels = 1 << 16;
  if (static_cast<long long>(box.Width()) * box.Height() <= kWholeBoxPixels) return box;
  return area;
}

}  // namespace

// Returns 0 x 0 when GDI+ is not available. Fractions are rounded up so that a box of the returned
// size does not cut the text, and the height is at least one line.
CSize MeasureTextGdip(const SStringW& text, const SFontDesc& font, int maxWidth) {
  GdiplusSession session;
  if (!session.Ok()) return CSize();
  Gdiplus::Font* f = FontFor(font);
  Gdiplus::Graphics* g = MeasureGraphics();
  int lineHeight = static_cast<int>(std::ceil(f->GetHeight(g)));
  if (text.empty()) return CSize(0, lineHeight);
  Gdiplus::StringFormat fmt(Gdiplus::StringFormat::GenericTypographic());
  SetupFormat(fmt, maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  Gdiplus::RectF layout(0, 0, maxWidth > 0 ? static_cast<Gdiplus::REAL>(maxWidth) : 100000.0f, 100000.0f);
  Gdiplus::RectF bounds;
  g->MeasureString(text.c_str(), static_cast<INT>(text.size()), f, layout, &fmt, &bounds);
  int h = static_cast<int>(std::ceil(bounds.Height));
  return CSize(static_cast<int>(std::ceil(bounds.Width)), h > lineHeight ? h : lineHeight);
}

void DrawTextGdip(uint32_t* bits, int width, int height, const CRect& clip, const SStringW& text,
                  const CRect& rc, const SFontDesc& font, COLORREF color, UINT format) {
  if (text.empty() || GetAValue(color) == 0) return;
  // Limits the box to the clip and the surface; the row loop below relies on this to stay inside
  // bits.
  CRect area = rc;
  area.IntersectRect(clip);
  area.IntersectRect(CRect(0, 0, width, height));
  if (area.IsRectEmpty()) return;
  // The layer covers the whole box when it is small, so that a label sliding in with its
  // page, or partly clipped, is drawn by GDI+ once rather than once for every step.
  const CRect layerArea = LayerAreaFor(rc, area);
  // The part is relative to the box, not the surface: a small label moved from x 10 to x 40 keeps
  // the same key and finds its layer again.
  STextLayerKey key{text, font, color, format, rc.Size(),
                    CRect(layerArea.left - rc.left, layerArea.top - rc.top, layerArea.right - rc.left,
                          layerArea.bottom - rc.top)};
  // Lives outside the branch because layer may point to it until the blending is done.
  std::vector<uint32_t> drawn;
  const std::vector<uint32_t>* layer = Cache().layers.Find(key);
  if (!layer) {
    SKitWorkTimer timer(KitWork().textMs);
    ++KitWork().textLayers;
    // A failed drawing is not cached, so the next call tries again.
    if (!DrawLayer(text, rc, layerArea, font, color, format, drawn)) return;
    layer = Cache().layers.Add(key, drawn);
    if (!layer) layer = &drawn;  // beyond the cache's budget
  }
  const size_t layerWidth = static_cast<size_t>(layerArea.Width());
  for (int y = area.top; y < area.bottom; ++y) {
    // Skips the layer's hidden rows and columns: for a whole-box layer starting at y -10 with
    // area.top 0, reading begins at row 10.
    const uint32_t* src = layer->data() + static_cast<size_t>(y - layerArea.top) * layerWidth +
                          static_cast<size_t>(area.left - layerArea.left);
    uint32_t* dst = bits + y * width + area.left;
    BlendRow(dst, src, area.Width(), 255);
  }
}

}  // namespace SOUI
