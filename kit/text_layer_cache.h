// Text layers drawn by GDI+, kept for later frames (kit-internal). A window is drawn whole for
// every animation frame, and each label used to cost GDI+ a bitmap, a Graphics and a layout
// every time, more than the rest of the frame together.
#ifndef NIVORA_KIT_TEXT_LAYER_CACHE_H
#define NIVORA_KIT_TEXT_LAYER_CACHE_H

#include "kit/font.h"
#include "kit/pixel_cache.h"
#include "kit/types.h"

namespace SOUI {

// Everything a text layer's pixels depend on.
struct STextLayerKey {
  SStringW text;
  SFontDesc font;
  COLORREF color = 0;
  UINT format = 0;
  CSize box;   // the layout rectangle's size
  CRect part;  // the drawn part, relative to the layout rectangle
  bool operator==(const STextLayerKey& o) const {
    return text == o.text && font == o.font && color == o.color && format == o.format && box == o.box &&
           part == o.part;
  }
};

// Layers (premultiplied, part-sized, rows top-down) of the labels drawn last.
class STextLayerCache : public SPixelCache<STextLayerKey> {
 public:
  STextLayerCache() : SPixelCache(64, 4u << 20) {}
};

}  // namespace SOUI

#endif
