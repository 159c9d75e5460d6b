#include "kit/picture_frames.h"

#include <algorithm>
#include <cstring>

#include "kit/pixel_blend.h"
#include "kit/png_rows.h"

namespace SOUI {

namespace {

void DrawFrame(const SPictureFrames::Frame& frame, int frameWidth, int frameHeight, uint32_t* out) {
  const size_t width = static_cast<size_t>(frameWidth);
  std::fill(out, out + width * static_cast<size_t>(frameHeight), 0u);
  for (size_t y = 0; y < frame.rows.size(); ++y) {
    const SPictureFrames::Span& span = frame.rows[y];
    std::memcpy(out + y * width + span.first, frame.pixels.data() + span.offset, span.count * sizeof(uint32_t));
  }
}

}  // namespace

// Appends each frame's part of every decoded row, without its transparent ends: every frame, or
// only frame `only`. A frame whose rows so far equal those of an earlier frame keeps none of its
// own (a strip repeating its cycle would otherwise hold every repeat until the end, several times
// what is kept); it copies them out of that frame when a row differs.
class FrameCutter : public IPngRowSink {
 public:
  FrameCutter(int frameWidth, int frameHeight, int count, bool vertical, int only = -1)
      : frameWidth_(frameWidth),
        frameHeight_(frameHeight),
        vertical_(vertical),
        only_(only),
        frames_(static_cast<size_t>(count)),
        follows_(static_cast<size_t>(count), -1) {}

  void OnRow(int y, const uint32_t* pixels) override {
    if (vertical_) {
      const size_t k = static_cast<size_t>(y / frameHeight_);
      if (Wanted(k)) Add(k, y % frameHeight_, pixels);
      return;
    }
    for (size_t k = 0; k < frames_.size(); ++k) {
      if (Wanted(k)) Add(k, y, pixels + k * static_cast<size_t>(frameWidth_));
    }
  }

  const SPictureFrames::Frame& Cut(int index) const { return frames_[static_cast<size_t>(index)]; }

  // Frames equal to an earlier one share its pixels.
  std::vector<std::shared_ptr<const SPictureFrames::Frame>> Finish() {
    std::vector<std::shared_ptr<const SPictureFrames::Frame>> out;
    std::vector<uint64_t> hashes;
    for (size_t k = 0; k < frames_.size(); ++k) {
      SPictureFrames::Frame& frame = frames_[k];
      if (follows_[k] >= 0) {
        out.push_back(out[static_cast<size_t>(follows_[k])]);
        hashes.push_back(hashes[static_cast<size_t>(follows_[k])]);
        continue;
      }
      const uint64_t hash = Hash(frame);
      std::shared_ptr<const SPictureFrames::Frame> same;
      for (size_t i = 0; i < out.size() && !same; ++i) {
        if (hashes[i] == hash && Equal(*out[i], frame)) same = out[i];
      }
      if (!same) {
        frame.pixels.shrink_to_fit();
        same = std::make_shared<const SPictureFrames::Frame>(std::move(frame));
      }
      out.push_back(same);
      hashes.push_back(hash);
    }
    frames_.clear();
    return out;
  }

 private:
  // Row r of frame k. A pixel premultiplies to 0 exactly when its alpha is 0: the row's
  // transparent ends are found before any pixel is premultiplied.
  void Add(size_t k, int r, const uint32_t* straight) {
    int first = 0, last = frameWidth_;
    while (first < last && (straight[first] >> 24) == 0) ++first;
    while (last > first && (straight[last - 1] >> 24) == 0) --last;
    row_.resize(static_cast<size_t>(last - first));
    for (int x = first; x < last; ++x) row_[static_cast<size_t>(x - first)] = PremultiplyPixel(straight[x]);
    const SPictureFrames::Span span{static_cast<uint16_t>(first), static_cast<uint16_t>(last - first), 0};
    int& follows = follows_[k];
    if (r == 0 && only_ < 0) {
      for (size_t j = 0; j < k && follows < 0; ++j) {
        if (follows_[j] < 0 && SameRow(frames_[j], 0, span)) follows = static_cast<int>(j);
      }
    } else if (follows >= 0 && !SameRow(frames_[static_cast<size_t>(follows)], r, span)) {
      CopyRows(frames_[static_cast<size_t>(follows)], r, frames_[k]);
      follows = -1;
    }
    if (follows >= 0) return;
    SPictureFrames::Frame& frame = frames_[k];
    frame.rows.push_back(SPictureFrames::Span{span.first, span.count, static_cast<uint32_t>(frame.pixels.size())});
    frame.pixels.insert(frame.pixels.end(), row_.begin(), row_.end());
  }

  // Row r of the frame is the span with the pixels in row_.
  bool SameRow(const SPictureFrames::Frame& frame, int r, const SPictureFrames::Span& span) const {
    const SPictureFrames::Span& kept = frame.rows[static_cast<size_t>(r)];
    return kept.first == span.first && kept.count == span.count &&
           std::equal(row_.begin(), row_.end(), frame.pixels.begin() + kept.offset);
  }

  // The first `rows` rows of `from` appended to `to`.
  static void CopyRows(const SPictureFrames::Frame& from, int rows, SPictureFrames::Frame& to) {
    for (int r = 0; r < rows; ++r) {
      const SPictureFrames::Span& span = from.rows[static_cast<size_t>(r)];
      to.rows.push_back(SPictureFrames::Span{span.first, span.count, static_cast<uint32_t>(to.pixels.size())});
      to.pixels.insert(to.pixels.end(), from.pixels.begin() + span.offset,
                       from.pixels.begin() + span.offset + span.count);
    }
  }

  static uint64_t Hash(const SPictureFrames::Frame& frame) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const auto& span : frame.rows) mix((uint64_t(span.first) << 16) | span.count);
    for (uint32_t p : frame.pixels) mix(p);
    return h;
  }

  static bool Equal(const SPictureFrames::Frame& a, const SPictureFrames::Frame& b) {
    if (a.rows.size() != b.rows.size() || a.pixels != b.pixels) return false;
    for (size_t i = 0; i < a.rows.size(); ++i) {
      if (a.rows[i].first != b.rows[i].first || a.rows[i].count != b.rows[i].count) return false;
    }
    return true;
  }

  bool Wanted(size_t k) const { return only_ < 0 || k == static_cast<size_t>(only_); }

  int frameWidth_;
  int frameHeight_;
  bool vertical_;
  int only_;
  std::vector<SPictureFrames::Frame> frames_;
  std::vector<int> follows_;  // the earlier frame a frame equals so far, or -1: it keeps its own rows
  std::vector<uint32_t> row_;  // the row being added: its visible run, premultiplied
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
  int frameWidth = 0, frameHeight = 0;
  if (!StripFrameSize(data, size, count, vertical, frameWidth, frameHeight)) return nullptr;
  FrameCutter cutter(frameWidth, frameHeight, count, vertical);
  if (!ReadPlainPngRows(data, size, cutter)) return nullptr;
  auto frames = std::make_shared<SPictureFrames>();
  frames->frameWidth_ = frameWidth;
  frames->frameHeight_ = frameHeight;
  frames->vertical_ = vertical;
  frames->frames_ = cutter.Finish();
  return frames;
}

bool SPictureFrames::CutAndDrawOne(const BYTE* data, size_t size, int count, bool vertical, int index,
                                   uint32_t* out) {
  int frameWidth = 0, frameHeight = 0;
  if (!StripFrameSize(data, size, count, vertical, frameWidth, frameHeight) || index < 0 || index >= count) {
    return false;
  }
  FrameCutter cutter(frameWidth, frameHeight, count, vertical, index);
  // Side by side, the frames right of this one need not be worked out.
  const int columns = vertical ? 0 : (index + 1) * frameWidth;
  if (!ReadPlainPngRows(data, size, cutter, columns)) return false;
  DrawFrame(cutter.Cut(index), frameWidth, frameHeight, out);
  return true;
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
  DrawFrame(*frames_[static_cast<size_t>(index)], frameWidth_, frameHeight_, out);
}

size_t SPictureFrames::HeldBytes() const {
  size_t bytes = 0;
  std::vector<const Frame*> counted;
  for (const auto& frame : frames_) {
    if (std::find(counted.begin(), counted.end(), frame.get()) != counted.end()) continue;
    bytes += frame->rows.size() * sizeof(Span) + frame->pixels.size() * sizeof(uint32_t);
    counted.push_back(frame.get());
  }
  return bytes;
}

}  // namespace SOUI
