// The kit's bitmap: premultiplied pixels in memory (kit-internal).
#ifndef NIVORA_KIT_BITMAP32_H
#define NIVORA_KIT_BITMAP32_H

#include <memory>

#include "kit/render.h"

namespace SOUI {

class SDecodeJob;

// A PNG's size comes from its header and its pixels from a worker thread that decodes it ahead
// (kit/decode_ahead.h), so the UI thread does not stall when a big strip first shows; asked
// for before the worker got to it, the picture is decoded on the spot.
class SBitmap32 : public TObjRefImpl<IBitmap> {
 public:
  explicit SBitmap32(IImgDecoderFactory* decoder) : decoder_(decoder) {}
  ~SBitmap32() override;
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  HRESULT Init(int width, int height, const uint32_t* bits) override;
  HRESULT LoadFromMemory(const void* data, size_t size) override;
  HRESULT LoadFromFile(LPCWSTR path) override;
  // Takes a pending PNG's pixels; nullptr when it does not decode (the picture then draws nothing).
  const uint32_t* GetPixelBits() const override;
  // Changes, to a value no bitmap of the process had before, whenever the pixels change.
  unsigned long long Version() const { return version_; }

 private:
  void DropPending();
  void Changed() const;

  SAutoRefPtr<IImgDecoderFactory> decoder_;
  int width_ = 0;
  int height_ = 0;
  mutable std::vector<uint32_t> pixels_;
  mutable std::shared_ptr<SDecodeJob> pending_;  // a PNG whose pixels were not taken yet
  mutable unsigned long long version_ = 0;
};

// The size in a PNG's header; false when the bytes do not start like a PNG.
bool PngHeaderSize(const void* data, size_t size, int& width, int& height);

}  // namespace SOUI

#endif
