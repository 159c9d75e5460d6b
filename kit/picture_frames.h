// A strip of equal animation frames held as the visible part of each row of each frame
// (kit-internal). The installer's strips are mostly transparent around a drawing in the middle:
// held this way they take 1/5 to 1/20 of their decoded size, frames repeated in a strip share
// their pixels, and a frame is drawn out of them in a fraction of a millisecond.
#ifndef NIVORA_KIT_PICTURE_FRAMES_H
#define NIVORA_KIT_PICTURE_FRAMES_H

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/types.h"

namespace SOUI {

class SPictureFrames {
 public:
  // Frames cut out of a plain PNG (kit/png_rows.h) as its rows decode: `count` frames side by
  // side, or stacked when vertical. Null when the PNG is not plain, does not decode, or does not
  // divide into that many frames.
  static std::shared_ptr<const SPictureFrames> Cut(const BYTE* data, size_t size, int count, bool vertical);
  // Frame `index` alone, cut out of the same data and drawn into `out` as Draw does: the frame
  // to show while the whole strip is still being cut. False when Cut would give null.
  static bool CutAndDrawOne(const BYTE* data, size_t size, int count, bool vertical, int index, uint32_t* out);

  int Count() const { return static_cast<int>(frames_.size()); }
  bool Vertical() const { return vertical_; }
  CSize FrameSize() const { return CSize(frameWidth_, frameHeight_); }
  // Where frame `index` sits in the strip.
  CRect FrameRect(int index) const;
  // Frame `index` as premultiplied pixels, FrameSize() of them, rows top-down.
  void Draw(int index, uint32_t* out) const;
  // Bytes held, for the curious.
  size_t HeldBytes() const;

  struct Span {
    uint16_t first;  // first visible pixel of the row
    uint16_t count;  // visible pixels from there
    uint32_t offset;  // into pixels
  };
  struct Frame {
    std::vector<Span> rows;
    std::vector<uint32_t> pixels;
  };

 private:
  friend class FrameCutter;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  bool vertical_ = false;
  std::vector<std::shared_ptr<const Frame>> frames_;
};

}  // namespace SOUI

#endif
