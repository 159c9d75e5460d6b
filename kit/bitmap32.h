// The kit's bitmap: premultiplied pixels in memory (kit-internal).
#ifndef NIVORA_KIT_BITMAP32_H
#define NIVORA_KIT_BITMAP32_H

#include "kit/render.h"

namespace SOUI {

// A PNG is decoded when its pixels are first needed: its size comes from its header, and
// pictures that are never drawn (animation strips of later pages) cost nothing at start-up.
class SBitmap32 : public TObjRefImpl<IBitmap> {
 public:
  explicit SBitmap32(IImgDecoderFactory* decoder) : decoder_(decoder) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  HRESULT Init(int width, int height, const uint32_t* bits) override;
  HRESULT LoadFromMemory(const void* data, size_t size) override;
  HRESULT LoadFromFile(LPCWSTR path) override;
  // Decodes a pending PNG; nullptr when it does not decode (the picture then draws nothing).
  const uint32_t* GetPixelBits() const override;

 private:
  bool DecodeNow(const void* data, size_t size) const;

  SAutoRefPtr<IImgDecoderFactory> decoder_;
  int width_ = 0;
  int height_ = 0;
  mutable std::vector<uint32_t> pixels_;
  mutable std::vector<BYTE> pending_;  // encoded PNG not decoded yet
};

// The size in a PNG's header; false when the bytes do not start like a PNG.
bool PngHeaderSize(const void* data, size_t size, int& width, int& height);

}  // namespace SOUI

#endif
