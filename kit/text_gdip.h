// Text measuring and drawing with GDI+ (kit-internal).
#ifndef NIVORA_KIT_TEXT_GDIP_H
#define NIVORA_KIT_TEXT_GDIP_H

#include <cstdint>

#include "kit/font.h"
#include "kit/gdiplus_session.h"
#include "kit/types.h"

namespace SOUI {

// Size of the text in the font; maxWidth > 0 wraps at that width. An empty text is one line high.
CSize MeasureTextGdip(const SStringW& text, const SFontDesc& font, int maxWidth);

// Draws text into a premultiplied 0xAARRGGBB surface (width x height), limited to clip.
void DrawTextGdip(uint32_t* bits, int width, int height, const CRect& clip, const SStringW& text,
                  const CRect& rc, const SFontDesc& font, COLORREF color, UINT format);

}  // namespace SOUI

#endif
