// The kit's render target: a premultiplied pixel buffer with a clip stack (kit-internal).
#ifndef NIVORA_KIT_RENDER_TARGET32_H
#define NIVORA_KIT_RENDER_TARGET32_H

#include "kit/pixel_blend.h"
#include "kit/render.h"
#include "kit/scaled_picture_cache.h"

namespace SOUI {

// Holds the pixels and the clip stack that each drawing call works on. The buffer gets its size in
// the constructor and keeps it, and the last clip on the stack limits all drawing until it is
// popped.
class SRenderTarget32 : public TObjRefImpl<IRenderTarget> {
 public:
  SRenderTarget32(int width, int height);
  CSize GetSize() const override { return CSize(width_, height_); }
  void Clear(COLORREF color) override;
  void PushClipRect(const CRect& rc) override;
  void PopClip() override;
  CRect GetClipBox() const override { return clips_.back(); }
  void FillSolidRect(const CRect& rc, COLORREF color) override;
  void DrawRectangle(const CRect& rc, COLORREF color, int width = 1) override;
  void DrawBitmapEx(const CRect& dest, IBitmap* bmp, const CRect& src, ExpandMode mode, BYTE alpha = 0xFF,
                    FilterLevel filter = kLow_FilterLevel) override;
  void DrawBitmap9Patch(const CRect& dest, IBitmap* bmp, const CRect& src, const CRect& margin, ExpandMode mode,
                        BYTE alpha = 0xFF) override;
  void DrawText(const SStringW& text, const CRect& rc, const SFontDesc& font, COLORREF color, UINT format,
                int lineSpacing = 0) override;
  CSize MeasureText(const SStringW& text, const SFontDesc& font, int maxWidth = -1, int lineSpacing = 0) override;
  // Points into the target's own buffer: later drawing shows through it, and it must not be used
  // once the target is gone.
  const uint32_t* GetPixelBits() const override { return pixels_.data(); }

 private:
  PixelSurface Surface();
  int width_;
  int height_;
  // Declared after width_ and height_ because the constructor sizes it from them, and members are
  // initialised in declaration order.
  std::vector<uint32_t> pixels_;
  // Never empty: the first entry is the whole surface and each later one lies inside the one
  // before.
  std::vector<CRect> clips_;
  SScaledPictureCache scaled_;
};

}  // namespace SOUI

#endif
