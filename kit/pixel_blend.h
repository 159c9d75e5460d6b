// Premultiplied 32-bit pixel arithmetic and bitmap blits (kit-internal).
#ifndef NIVORA_KIT_PIXEL_BLEND_H
#define NIVORA_KIT_PIXEL_BLEND_H

#include <cstdint>

#include "kit/types.h"

namespace SOUI {

inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Every channel of a premultiplied pixel times alpha / 255.
inline uint32_t ScalePixel(uint32_t p, unsigned alpha) {
  if (alpha >= 255) return p;
  return (Div255(((p >> 24) & 0xFF) * alpha) << 24) | (Div255(((p >> 16) & 0xFF) * alpha) << 16) |
         (Div255(((p >> 8) & 0xFF) * alpha) << 8) | Div255((p & 0xFF) * alpha);
}

// src (scaled by alpha) over dst.
inline uint32_t BlendPixel(uint32_t dst, uint32_t src, unsigned alpha) {
  src = ScalePixel(src, alpha);
  uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0 && src == 0) return dst;
  uint32_t inv = 255 - sa;
  uint32_t a = sa + Div255(((dst >> 24) & 0xFF) * inv);
  uint32_t r = ((src >> 16) & 0xFF) + Div255(((dst >> 16) & 0xFF) * inv);
  uint32_t g = ((src >> 8) & 0xFF) + Div255(((dst >> 8) & 0xFF) * inv);
  uint32_t b = (src & 0xFF) + Div255((dst & 0xFF) * inv);
  return (a << 24) | ((r > 255 ? 255 : r) << 16) | ((g > 255 ? 255 : g) << 8) | (b > 255 ? 255 : b);
}

// count source pixels (scaled by alpha) over out: each the pixel BlendPixel gives, several at a
// time where the processor can (a frame of the install page blends three whole-window layers).
void BlendRow(uint32_t* out, const uint32_t* src, int count, unsigned alpha);

// An RGBA colour (COLORREF with alpha) as a premultiplied pixel.
uint32_t PremultiplyColor(COLORREF rgba);
// Straight 0xAARRGGBB from a premultiplied pixel.
uint32_t UnpremultiplyPixel(uint32_t p);
// Premultiplied from straight 0xAARRGGBB.
uint32_t PremultiplyPixel(uint32_t p);

struct PixelSurface {
  uint32_t* bits;
  int width;
  int height;
  CRect clip;  // within (0, 0, width, height)
};

struct PixelSource {
  const uint32_t* bits;
  int width;
  int height;
};

void FillBlend(const PixelSurface& surface, const CRect& rc, uint32_t premultiplied);
// The src rectangle of the source scaled to dest (equal sizes copy exactly); smooth: bilinear
// between source pixel centres, never reading outside src; otherwise nearest.
void BlitStretch(const PixelSurface& surface, const CRect& dest, const PixelSource& source, const CRect& src,
                 unsigned alpha, bool smooth);
// The src rectangle repeated unscaled over dest from its top left.
void BlitTile(const PixelSurface& surface, const CRect& dest, const PixelSource& source, const CRect& src,
              unsigned alpha);

}  // namespace SOUI

#endif
