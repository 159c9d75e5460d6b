#include "kit/scaled_picture_cache.h"

#include "kit/bitmap32.h"
#include "kit/pixel_blend.h"

namespace SOUI {

const std::vector<uint32_t>* SScaledPictureCache::Scaled(IBitmap* bmp, const CRect& src, const CSize& size) {
  const auto* own = dynamic_cast<const SBitmap32*>(bmp);
  // Pixels first: taking a PNG the worker decoded changes the version.
  CRect part = src;
  int width = 0, height = 0;
  const uint32_t* bits = bmp->GetPartBits(part, width, height);
  if (!own || !bits) return nullptr;
  Key key{bmp, own->Version(), src, size};
  if (const std::vector<uint32_t>* kept = copies_.Find(key)) return kept;
  std::vector<uint32_t> pixels(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy), 0);
  // Over transparent pixels an opaque blend leaves the source pixel itself.
  const CRect whole(0, 0, size.cx, size.cy);
  BlitStretch(PixelSurface{pixels.data(), size.cx, size.cy, whole}, whole,
              PixelSource{bits, width, height}, part, 255, true);
  return copies_.Add(std::move(key), std::move(pixels));
}

}  // namespace SOUI
