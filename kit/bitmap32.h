// The kit's bitmap: premultiplied pixels in memory (kit-internal).
#ifndef NIVORA_KIT_BITMAP32_H
#define NIVORA_KIT_BITMAP32_H

#include <memory>

#include "kit/render.h"

namespace SOUI {

class SDecodeJob;
class SPictureFrames;

// A PNG's size comes from its header and its pixels from a worker thread that decodes it ahead
// (kit/decode_ahead.h), so the UI thread does not stall when a big strip first shows; asked
// for before the worker got to it, the picture is decoded on the spot. A big PNG waits for its
// skin to say whether it is a strip of frames (UseAsFrames): a strip is then held as frames
// (kit/picture_frames.h), never as a whole picture, unless someone asks for all its pixels; a
// frame drawn while the worker still cuts the strip is cut on its own meanwhile.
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
  // The frame holding src when the picture is held as frames; otherwise the whole picture.
  const uint32_t* GetPartBits(CRect& src, int& width, int& height) const override;
  // Lets go of the pixels and frames, and of a decoding not yet taken; the size stays.
  void DropPixels() override;
  // The picture is a strip of `count` frames (stacked when vertical); a big one starts decoding
  // ahead now, cut into frames when there is more than one.
  void UseAsFrames(int count, bool vertical);
  // The frames the picture is held as, or null.
  const SPictureFrames* Frames() const {
    TakePending();
    return frames_.get();
  }
  // Changes, to a value no bitmap of the process had before, whenever the pixels change.
  unsigned long long Version() const { return version_; }

 private:
  void DropPending();
  void TakePending() const;
  const uint32_t* FrameWhileCutting(CRect& src, int& width, int& height) const;
  void Changed() const;

  SAutoRefPtr<IImgDecoderFactory> decoder_;
  int width_ = 0;
  int height_ = 0;
  mutable std::vector<uint32_t> pixels_;
  mutable std::shared_ptr<SDecodeJob> pending_;  // a PNG whose pixels were not taken yet
  bool awaitingLayout_ = false;                   // pending_ waits for UseAsFrames before decoding ahead
  mutable std::shared_ptr<const SPictureFrames> frames_;
  mutable unsigned long long version_ = 0;
};

// The size in a PNG's header; false when the bytes do not start like a PNG.
bool PngHeaderSize(const void* data, size_t size, int& width, int& height);

}  // namespace SOUI

#endif
