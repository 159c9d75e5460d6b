// A strip of equal animation frames held as the visible part of each row of each frame
// (kit-internal). The installer's strips are mostly transparent around a drawing in the middle:
// held this way they take 1/5 to 1/20 of their decoded size, rows repeated in a strip (frames
// repeated whole, or the parts of a drawing that do not move) share their pixels, and a frame is
// drawn out of them in a fraction of a millisecond.
#ifndef NIVORA_KIT_PICTURE_FRAMES_H
#define NIVORA_KIT_PICTURE_FRAMES_H

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/types.h"

namespace SOUI {

// Memory taken from the system in pages, given back whole when it goes: a strip's pixels kept
// in the C runtime's heap stayed resident after the strip went, and the heap kept the holes its
// growing rows left.
class SPageBlock {
 public:
  explicit SPageBlock(size_t bytes);
  ~SPageBlock();
  SPageBlock(SPageBlock&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
  SPageBlock(const SPageBlock&) = delete;
  SPageBlock& operator=(const SPageBlock&) = delete;
  SPageBlock& operator=(SPageBlock&&) = delete;
  void* Data() const { return data_; }

 private:
  void* data_;
};

class SPictureFrames {
 public:
  // Frames cut out of a plain PNG (kit/png_rows.h) as its rows decode: `count` frames side by
  // side, or stacked when vertical. Null when the PNG is not plain, does not decode, or does not
  // divide into that many frames.
  static std::shared_ptr<const SPictureFrames> Cut(const BYTE* data, size_t size, int count, bool vertical);
  // Frame `index` alone, cut out of the same data: the frame to show while the whole strip is
  // still being cut, drawn by Draw(0, ...). Null when Cut would give null.
  static std::shared_ptr<const SPictureFrames> CutOne(const BYTE* data, size_t size, int count, bool vertical,
                                                      int index);

  int Count() const { return count_; }
  bool Vertical() const { return vertical_; }
  CSize FrameSize() const { return CSize(frameWidth_, frameHeight_); }
  // Where frame `index` sits in the strip.
  CRect FrameRect(int index) const;
  // Frame `index` as premultiplied pixels, FrameSize() of them, rows top-down.
  void Draw(int index, uint32_t* out) const;
  // Bytes held, for the curious.
  size_t HeldBytes() const;

  // A row of a frame: its visible run, kept at `offset` in the strip's pixels.
  struct Span {
    uint16_t first;  // first visible pixel of the row
    uint16_t count;  // visible pixels from there
    uint32_t offset;
  };

 private:
  friend class FrameCutter;
  const uint32_t* PixelsAt(uint32_t offset) const;

  int frameWidth_ = 0;
  int frameHeight_ = 0;
  int count_ = 0;
  bool vertical_ = false;
  std::unique_ptr<SPageBlock> rows_;  // count_ x frameHeight_ spans, frame after frame
  std::vector<SPageBlock> chunks_;    // the pixels, chunkPixels_ a block; no row straddles two
  uint32_t chunkPixels_ = 0;
  uint32_t usedPixels_ = 0;  // offset of the next row's pixels
};

}  // namespace SOUI

#endif
