#include "kit/picture_frames.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kit/pixel_blend.h"
#include "kit/png_rows.h"

namespace SOUI {

SPageBlock::SPageBlock(size_t bytes) : data_(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)) {
  if (data_ == nullptr) throw std::bad_alloc();
}

SPageBlock::~SPageBlock() {
  if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
}

namespace {

// Pixels in a block of a strip's pixels, unless a frame's row is wider.
constexpr uint32_t kChunkPixels = 1u << 16;

uint32_t HashRow(const SPictureFrames::Span& span, const uint32_t* pixels) {
  uint32_t h = 2166136261u ^ ((uint32_t(span.first) << 16) | span.count);
  for (uint16_t i = 0; i < span.count; ++i) h = (h ^ pixels[i]) * 16777619u;
  return h;
}

}  // namespace

// Appends each frame's part of every decoded row, without its transparent ends: every frame, or
// only frame `only`. A row equal to the same row of an earlier frame keeps no pixels of its own:
// it points at that frame's (a strip repeating its cycle would otherwise hold every repeat).
class FrameCutter : public IPngRowSink {
 public:
  FrameCutter(SPictureFrames& frames, int only = -1)
      : frames_(frames),
        only_(only),
        slots_(only < 0 ? static_cast<size_t>(frames.count_) : 1),
        hashes_(slots_ * static_cast<size_t>(frames.frameHeight_)) {
    frames_.chunkPixels_ = std::max<uint32_t>(kChunkPixels, static_cast<uint32_t>(frames.frameWidth_));
    frames_.rows_ = std::make_unique<SPageBlock>(hashes_.size() * sizeof(SPictureFrames::Span));
  }

  void OnRow(int y, const uint32_t* pixels) override {
    const int height = frames_.frameHeight_;
    if (frames_.vertical_) {
      const int k = y / height;
      if (Wanted(k)) Add(Slot(k), y % height, pixels);
      return;
    }
    for (int k = 0; k < frames_.count_; ++k) {
      if (Wanted(k)) Add(Slot(k), y, pixels + static_cast<size_t>(k) * static_cast<size_t>(frames_.frameWidth_));
    }
  }

 private:
  bool Wanted(int k) const { return only_ < 0 || k == only_; }
  size_t Slot(int k) const { return only_ < 0 ? static_cast<size_t>(k) : 0; }
  SPictureFrames::Span* Spans() const { return static_cast<SPictureFrames::Span*>(frames_.rows_->Data()); }
  size_t At(size_t slot, int r) const { return slot * static_cast<size_t>(frames_.frameHeight_) + static_cast<size_t>(r); }

  // Row r of the frame in `slot`. A pixel premultiplies to 0 exactly when its alpha is 0: the
  // row's transparent ends are found before any pixel is premultiplied.
  void Add(size_t slot, int r, const uint32_t* straight) {
    const int width = frames_.frameWidth_;
    int first = 0, last = width;
    while (first < last && (straight[first] >> 24) == 0) ++first;
    while (last > first && (straight[last - 1] >> 24) == 0) --last;
    row_.resize(static_cast<size_t>(last - first));
    for (int x = first; x < last; ++x) row_[static_cast<size_t>(x - first)] = PremultiplyPixel(straight[x]);
    SPictureFrames::Span span{static_cast<uint16_t>(first), static_cast<uint16_t>(last - first), 0};
    // A frame cut on its own shares with none: its rows need no hash.
    const uint32_t hash = only_ < 0 ? HashRow(span, row_.data()) : 0;
    hashes_[At(slot, r)] = hash;
    Spans()[At(slot, r)] = SameRowEarlier(slot, r, span, hash, span.offset) ? span : Keep(span);
  }

  // An earlier frame's row r equal to this one; its offset in `offset`.
  bool SameRowEarlier(size_t slot, int r, const SPictureFrames::Span& span, uint32_t hash, uint32_t& offset) const {
    for (size_t j = 0; j < slot; ++j) {
      const SPictureFrames::Span& kept = Spans()[At(j, r)];
      if (hashes_[At(j, r)] != hash || kept.first != span.first || kept.count != span.count) continue;
      if (span.count == 0 || std::equal(row_.begin(), row_.end(), frames_.PixelsAt(kept.offset))) {
        offset = kept.offset;
        return true;
      }
    }
    return false;
  }

  // The row's pixels appended to the strip's; its span, pointing at them.
  SPictureFrames::Span Keep(SPictureFrames::Span span) {
    const uint32_t chunk = frames_.chunkPixels_;
    uint32_t at = frames_.usedPixels_;
    if (at % chunk + span.count > chunk) at = (at / chunk + 1) * chunk;  // rows never straddle blocks
    if (span.count > 0) {
      while (frames_.chunks_.size() <= (at + span.count - 1) / chunk) {
        frames_.chunks_.emplace_back(static_cast<size_t>(chunk) * sizeof(uint32_t));
      }
      std::copy(row_.begin(), row_.end(),
                static_cast<uint32_t*>(frames_.chunks_[at / chunk].Data()) + at % chunk);
      frames_.usedPixels_ = at + span.count;
    }
    span.offset = at;
    return span;
  }

  SPictureFrames& frames_;
  int only_;
  size_t slots_;
  std::vector<uint32_t> hashes_;  // of every row kept so far, as the spans
  std::vector<uint32_t> row_;     // the row being added: its visible run, premultiplied
};

namespace {

// The frame size of a strip of `count` frames in this data; false when it is no such strip.
bool StripFrameSize(const BYTE* data, size_t size, int count, bool vertical, int& frameWidth, int& frameHeight) {
  int width = 0, height = 0;
  if (count < 1 || !IsPlainPng(data, size, width, height)) return false;
  if ((vertical ? height : width) % count != 0) return false;
  frameWidth = vertical ? width : width / count;
  frameHeight = vertical ? height / count : height;
  return frameWidth <= 0xFFFF;  // spans count in 16 bits
}


}  // namespace

std::shared_ptr<const SPictureFrames> SPictureFrames::Cut(const BYTE* data, size_t size, int count, bool vertical) {
  auto frames = std::make_shared<SPictureFrames>();
  if (!StripFrameSize(data, size, count, vertical, frames->frameWidth_, frames->frameHeight_)) return nullptr;
  frames->count_ = count;
  frames->vertical_ = vertical;
  FrameCutter cutter(*frames);
  if (!ReadPlainPngRows(data, size, cutter)) return nullptr;
  return frames;
}

std::shared_ptr<const SPictureFrames> SPictureFrames::CutOne(const BYTE* data, size_t size, int count, bool vertical,
                                                             int index) {
  auto frame = std::make_shared<SPictureFrames>();
  if (!StripFrameSize(data, size, count, vertical, frame->frameWidth_, frame->frameHeight_) || index < 0 ||
      index >= count) {
    return nullptr;
  }
  frame->count_ = count;
  frame->vertical_ = vertical;
  FrameCutter cutter(*frame, index);
  // Side by side, the frames right of this one need not be worked out.
  const int columns = vertical ? 0 : (index + 1) * frame->frameWidth_;
  if (!ReadPlainPngRows(data, size, cutter, columns)) return nullptr;
  frame->count_ = 1;  // the one frame cut, in the first place
  return frame;
}

const uint32_t* SPictureFrames::PixelsAt(uint32_t offset) const {
  return static_cast<const uint32_t*>(chunks_[offset / chunkPixels_].Data()) + offset % chunkPixels_;
}

CRect SPictureFrames::FrameRect(int index) const {
  CRect rc(0, 0, frameWidth_, frameHeight_);
  if (vertical_) {
    rc.OffsetRect(0, index * frameHeight_);
  } else {
    rc.OffsetRect(index * frameWidth_, 0);
  }
  return rc;
}

void SPictureFrames::Draw(int index, uint32_t* out) const {
  const size_t width = static_cast<size_t>(frameWidth_);
  std::fill(out, out + width * static_cast<size_t>(frameHeight_), 0u);
  const Span* spans = static_cast<const Span*>(rows_->Data()) + static_cast<size_t>(index) * frameHeight_;
  for (int y = 0; y < frameHeight_; ++y) {
    const Span& span = spans[y];
    if (span.count > 0) {
      std::memcpy(out + static_cast<size_t>(y) * width + span.first, PixelsAt(span.offset),
                  span.count * sizeof(uint32_t));
    }
  }
}

size_t SPictureFrames::HeldBytes() const {
  return static_cast<size_t>(count_) * frameHeight_ * sizeof(Span) + static_cast<size_t>(usedPixels_) * sizeof(uint32_t);
}

}  // namespace SOUI
