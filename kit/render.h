// Drawing interfaces: bitmaps, image decoders, render targets and the render factory.
#ifndef NIVORA_KIT_RENDER_H
#define NIVORA_KIT_RENDER_H

#include <cstdint>
#include <vector>

#include "kit/font.h"
#include "kit/obj_ref.h"
#include "kit/types.h"

namespace SOUI {

enum FilterLevel {
  kNone_FilterLevel = 0,  // nearest neighbour
  kLow_FilterLevel,       // bilinear
  kMedium_FilterLevel,
  kHigh_FilterLevel,      // bicubic
};

enum ExpandMode {
  EM_NULL = 0,  // draw at source size, top left aligned
  EM_STRETCH,
  EM_TILE,
};

// Turns an image file held in memory (PNG, BMP, JPEG, ...) into pixels.
class IImgDecoderFactory : public IObjRef {
 public:
  virtual LPCWSTR GetDescription() const = 0;
  // Premultiplied 32-bit pixels 0xAARRGGBB, rows top-down, width * height entries.
  virtual bool Decode(const void* data, size_t size, int& width, int& height,
                      std::vector<uint32_t>& pixels) = 0;
};

// A 32-bit premultiplied bitmap.
class IBitmap : public IObjRef {
 public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  CSize Size() const { return CSize(Width(), Height()); }
  // A bitmap of the given size, from premultiplied pixels or cleared when bits is null.
  virtual HRESULT Init(int width, int height, const uint32_t* bits) = 0;
  // Decodes the bytes with the render factory's image decoder; E_FAIL when they do not decode
  // (or there is no decoder). A PNG is only checked for its header here and decoded when its
  // pixels are first needed; one whose data then fails to decode has no pixels and draws nothing.
  virtual HRESULT LoadFromMemory(const void* data, size_t size) = 0;
  virtual HRESULT LoadFromFile(LPCWSTR path) = 0;
  // Premultiplied 0xAARRGGBB, Width() * Height() entries; nullptr when empty.
  virtual const uint32_t* GetPixelBits() const = 0;
  // Pixels to draw the src part from: a premultiplied picture of width x height, with src moved
  // into it. By default the whole picture; a picture held as frames gives the frame holding src.
  virtual const uint32_t* GetPartBits(CRect& /*src*/, int& width, int& height) const {
    width = Width();
    height = Height();
    return GetPixelBits();
  }
  // The picture will not be drawn again (the page showing it is gone for good): its pixels
  // may be let go of. Drawn after all, it draws nothing. By default it keeps them.
  virtual void DropPixels() {}
};

// A drawing surface of 32-bit premultiplied pixels.
class IRenderTarget : public IObjRef {
 public:
  virtual CSize GetSize() const = 0;
  // Sets every pixel inside the clip to the colour (not blended).
  virtual void Clear(COLORREF color) = 0;
  // Clips later drawing to the intersection with rc until the matching PopClip.
  virtual void PushClipRect(const CRect& rc) = 0;
  virtual void PopClip() = 0;
  // Where drawing lands now.
  virtual CRect GetClipBox() const = 0;
  virtual void FillSolidRect(const CRect& rc, COLORREF color) = 0;
  // A frame of the given width inside rc.
  virtual void DrawRectangle(const CRect& rc, COLORREF color, int width = 1) = 0;
  virtual void DrawBitmapEx(const CRect& dest, IBitmap* bmp, const CRect& src, ExpandMode mode,
                            BYTE alpha = 0xFF, FilterLevel filter = kLow_FilterLevel) = 0;
  // Nine-patch: the margin (pixels of the source at each side) is copied unscaled to the
  // destination's edges; the middle row, column and centre are stretched or tiled.
  virtual void DrawBitmap9Patch(const CRect& dest, IBitmap* bmp, const CRect& src, const CRect& margin,
                                ExpandMode mode, BYTE alpha = 0xFF) = 0;
  // format: DT_LEFT/DT_CENTER/DT_RIGHT, DT_TOP/DT_VCENTER/DT_BOTTOM, DT_SINGLELINE, DT_WORDBREAK,
  // DT_END_ELLIPSIS. lineSpacing adds pixels between lines.
  virtual void DrawText(const SStringW& text, const CRect& rc, const SFontDesc& font, COLORREF color,
                        UINT format, int lineSpacing = 0) = 0;
  // Size of the text; maxWidth > 0 wraps lines at that width.
  virtual CSize MeasureText(const SStringW& text, const SFontDesc& font, int maxWidth = -1,
                            int lineSpacing = 0) = 0;
  // The pixels drawn so far (premultiplied 0xAARRGGBB, top-down).
  virtual const uint32_t* GetPixelBits() const = 0;
};

class IRenderFactory : public IObjRef {
 public:
  virtual IImgDecoderFactory* GetImgDecoderFactory() = 0;
  virtual void SetImgDecoderFactory(IImgDecoderFactory* factory) = 0;
  // A new empty bitmap (one reference for the caller).
  virtual bool CreateBitmap(IBitmap** out) = 0;
  // A new transparent surface of the given size (one reference for the caller).
  virtual bool CreateRenderTarget(IRenderTarget** out, int width, int height) = 0;
};

}  // namespace SOUI

#endif
