// Pictures scaled to the size they are drawn at, kept by a render target for later frames
// (kit-internal). A host window is drawn whole for every animation frame, and smoothing the
// same background from its picture size to the window's again each time cost half the frame.
#ifndef NIVORA_KIT_SCALED_PICTURE_CACHE_H
#define NIVORA_KIT_SCALED_PICTURE_CACHE_H

#include <cstdint>
#include <vector>

#include "kit/pixel_cache.h"
#include "kit/render.h"

namespace SOUI {

class SScaledPictureCache {
 public:
  // The src part of bmp smoothed to size (premultiplied, rows top-down): exactly the pixels a
  // smooth stretch would blend, before the blending. nullptr for bitmaps that cannot tell when
  // their pixels change (only the kit's own can), and for copies beyond the budget.
  const std::vector<uint32_t>* Scaled(IBitmap* bmp, const CRect& src, const CSize& size);

 private:
  struct Key {
    SAutoRefPtr<IBitmap> bitmap;  // held, so that its address is not reused meanwhile
    unsigned long long version;
    CRect src;
    CSize size;
    bool operator==(const Key& o) const {
      return bitmap.Get() == o.bitmap.Get() && version == o.version && src == o.src && size == o.size;
    }
  };
  SPixelCache<Key> copies_{16, 8u << 20};
};

}  // namespace SOUI

#endif
