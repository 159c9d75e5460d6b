// The kit's bitmap: premultiplied pixels in memory (kit-internal).
#ifndef NIVORA_KIT_BITMAP32_H
#define NIVORA_KIT_BITMAP32_H

#include "kit/render.h"

namespace SOUI {

class SBitmap32 : public TObjRefImpl<IBitmap> {
 public:
  explicit SBitmap32(IImgDecoderFactory* decoder) : decoder_(decoder) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  HRESULT Init(int width, int height, const uint32_t* bits) override;
  HRESULT LoadFromMemory(const void* data, size_t size) override;
  HRESULT LoadFromFile(LPCWSTR path) override;
  const uint32_t* GetPixelBits() const override { return pixels_.empty() ? nullptr : pixels_.data(); }

 private:
  SAutoRefPtr<IImgDecoderFactory> decoder_;
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace SOUI

#endif
