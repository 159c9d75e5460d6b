/*
 * Draws fills, frames, pictures and text into one premultiplied pixel buffer, limited by the clip
 * on top of a stack. Fills and pictures go through a PixelSurface that Surface() makes for the
 * call, while Clear and text use the buffer and clip directly. Nine-patches are cut into up to
 * nine pieces that go through DrawBitmapEx, which may take smoothed pictures from a cache kept
 * across frames.
 */
#include "kit/render_target32.h"

#include <algorithm>

#include "kit/text_gdip.h"

namespace SOUI {
namespace {

// Margins that fit the destination: when the ends are longer than the side, they shrink in
// proportion so that nothing overlaps.
void FitMargins(int& first, int& second, int available) {
  if (first + second <= available || first + second == 0) return;
  int total = first + second;
  // With ends of 30 and 10 and 20 available, first becomes 30 * 20 / 40 = 15 and second the
  // remaining 5. Taking second by subtraction makes the two add up to available whatever the
  // division rounds off.
  first = first * available / total;
  second = available - first;
}

// A source rectangle a blit may read; anything else draws nothing, and is not worth keeping.
bool ValidPart(const PixelSource& source, const CRect& src) {
  return !src.IsRectEmpty() && src.left >= 0 && src.top >= 0 && src.right <= source.width &&
         src.bottom <= source.height;
}

// Scaled copies are kept for destinations up to a window's size.
bool Keepable(const CRect& dest) {
  // The product is taken in 64 bits, so a huge destination cannot wrap round to a small count.
  // 1024 x 1024 is just kept.
  constexpr long long kMaxPixels = 1 << 20;
  return !dest.IsRectEmpty() && static_cast<long long>(dest.Width()) * dest.Height() <= kMaxPixels;
}

}  // namespace

// Negative sizes become 0 before the pixel count is computed, so the casts to size_t cannot turn
// them into huge numbers. The whole surface is the bottom clip.
SRenderTarget32::SRenderTarget32(int width, int height)
    : width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0) {
  clips_.push_back(CRect(0, 0, width_, height_));
}

// Carries its own copy of the current clip, so a caller may narrow it without touching the stack,
// and a later push or pop does not reach it.
PixelSurface SRenderTarget32::Surface() { return PixelSurface{pixels_.data(), width_, height_, clips_.back()}; }

// Needs no bounds checks of its own: every clip lies inside the first one, which is the whole
// surface.
void SRenderTarget32::Clear(COLORREF color) {
  const CRect& clip = clips_.back();
  if (clip.IsRectEmpty()) return;
  const uint32_t value = PremultiplyColor(color);
  for (int y = clip.top; y < clip.bottom; ++y) {
    uint32_t* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    std::fill(row + clip.left, row + clip.right, value);
  }
}

// An empty intersection is pushed too, so that each push still has its PopClip.
void SRenderTarget32::PushClipRect(const CRect& rc) {
  CRect clip = rc;
  clip.IntersectRect(clips_.back());
  clips_.push_back(clip);
}

void SRenderTarget32::PopClip() {
  // The bottom clip stays even after one pop too many, since clips_.back() is read without a
  // check.
  if (clips_.size() > 1) clips_.pop_back();
}

void SRenderTarget32::FillSolidRect(const CRect& rc, COLORREF color) { FillBlend(Surface(), rc, PremultiplyColor(color)); }

void SRenderTarget32::DrawRectangle(const CRect& rc, COLORREF color, int width) {
  if (width <= 0) return;
  uint32_t p = PremultiplyColor(color);
  PixelSurface s = Surface();
  FillBlend(s, CRect(rc.left, rc.top, rc.right, rc.top + width), p);
  FillBlend(s, CRect(rc.left, rc.bottom - width, rc.right, rc.bottom), p);
  // The sides run only between the top and bottom bars, so a translucent colour is not blended
  // twice at the corners. For a 10 x 10 frame of width 1 they cover rows 1 to 8.
  FillBlend(s, CRect(rc.left, rc.top + width, rc.left + width, rc.bottom - width), p);
  FillBlend(s, CRect(rc.right - width, rc.top + width, rc.right, rc.bottom - width), p);
}

void SRenderTarget32::DrawBitmapEx(const CRect& dest, IBitmap* bmp, const CRect& src, ExpandMode mode, BYTE alpha,
                                   FilterLevel filter) {
  if (!bmp) return;
  // A strip held as frames gives only the frame drawn, with part in that frame's place.
  CRect part = src;
  int width = 0, height = 0;
  const uint32_t* bits = bmp->GetPartBits(part, width, height);
  if (!bits) return;
  PixelSource source{bits, width, height};
  switch (mode) {
    case EM_TILE:
      BlitTile(Surface(), dest, source, part, alpha);
      break;
    case EM_NULL: {
      // The part keeps its own size, and narrowing the clip to dest cuts off what sticks out: a 40
      // x 40 part in a 30 x 20 dest shows its top left 30 x 20.
      CRect d(dest.left, dest.top, dest.left + part.Width(), dest.top + part.Height());
      PixelSurface s = Surface();
      s.clip.IntersectRect(dest);
      BlitStretch(s, d, source, part, alpha, false);
      break;
    }
    default: {
      // Low, medium and high all take the same smooth path; only kNone_FilterLevel turns it off.
      const bool smooth = filter != kNone_FilterLevel;
      // Smoothing is the costly part, and it comes out the same every frame.
      const std::vector<uint32_t>* scaled =
          smooth && dest.Size() != part.Size() && Keepable(dest) && ValidPart(source, part)
              ? scaled_.Scaled(bmp, src, dest.Size())
              : nullptr;
      // The copy already has the destination's size, so it is blended one to one without
      // smoothing. Alpha is applied only here, so one copy serves every alpha. The cache was given
      // src, not part, because it calls GetPartBits itself.
      if (scaled) {
        BlitStretch(Surface(), dest, PixelSource{scaled->data(), dest.Width(), dest.Height()},
                    CRect(0, 0, dest.Width(), dest.Height()), alpha, false);
      } else {
        BlitStretch(Surface(), dest, source, part, alpha, smooth);
      }
      break;
    }
  }
}

void SRenderTarget32::DrawBitmap9Patch(const CRect& dest, IBitmap* bmp, const CRect& src, const CRect& margin,
                                       ExpandMode mode, BYTE alpha) {
  if (!bmp || dest.IsRectEmpty() || src.IsRectEmpty()) return;
  int sl = margin.left, sr = margin.right, st = margin.top, sb = margin.bottom;
  // Margins are fitted to the source first, then those results to the destination. With margins of
  // 8 and 8, a source 20 wide keeps 8 and 8, while a destination 10 wide gets 5 and 5.
  FitMargins(sl, sr, src.Width());
  FitMargins(st, sb, src.Height());
  int dl = sl, dr = sr, dt = st, db = sb;
  FitMargins(dl, dr, dest.Width());
  FitMargins(dt, db, dest.Height());
  // Piece i of an axis runs from edge i to edge i + 1. A source from 0 to 20 with margins of 8 has
  // the edges 0, 8, 12, 20.
  const int sx[4] = {src.left, src.left + sl, src.right - sr, src.right};
  const int sy[4] = {src.top, src.top + st, src.bottom - sb, src.bottom};
  const int dx[4] = {dest.left, dest.left + dl, dest.right - dr, dest.right};
  const int dy[4] = {dest.top, dest.top + dt, dest.bottom - db, dest.bottom};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      CRect s(sx[col], sy[row], sx[col + 1], sy[row + 1]);
      CRect d(dx[col], dy[row], dx[col + 1], dy[row + 1]);
      // A zero margin, or margins that use up the whole side, leave pieces with no area.
      if (s.IsRectEmpty() || d.IsRectEmpty()) continue;
      // Corners are never scaled; sides and the centre follow the mode.
      bool corner = (row != 1) && (col != 1);
      DrawBitmapEx(d, bmp, s, corner ? EM_STRETCH : (mode == EM_TILE ? EM_TILE : EM_STRETCH), alpha,
                   kLow_FilterLevel);
    }
  }
}

void SRenderTarget32::DrawText(const SStringW& text, const CRect& rc, const SFontDesc& font, COLORREF color,
                               UINT format, int lineSpacing) {
  DrawTextGdip(pixels_.data(), width_, height_, clips_.back(), text, rc, font, color, format);
}

CSize SRenderTarget32::MeasureText(const SStringW& text, const SFontDesc& font, int maxWidth, int lineSpacing) {
  return MeasureTextGdip(text, font, maxWidth);
}

}  // namespace SOUI
