#include "kit/picture_frames.h"

#include <algorithm>
#include <cstring>

#include "kit/pixel_blend.h"
#include "kit/png_rows.h"

namespace SOUI {

// Appends each frame's part of every decoded row, without its transparent ends.
class FrameCutter : public IPngRowSink {
 public:
  FrameCutter(int frameWidth, int frameHeight, int count, bool vertical)
      : frameWidth_(frameWidth), frameHeight_(frameHeight), vertical_(vertical), frames_(static_cast<size_t>(count)) {
    for (auto& frame : frames_) frame.rows.reserve(static_cast<size_t>(frameHeight));
  }

  void OnRow(int y, const uint32_t* pixels) override {
    if (vertical_) {
      Append(frames_[static_cast<size_t>(y / frameHeight_)], pixels);
      return;
    }
    for (size_t k = 0; k < frames_.size(); ++k) Append(frames_[k], pixels + k * static_cast<size_t>(frameWidth_));
  }

  // Frames equal to an earlier one share its pixels.
  std::vector<std::shared_ptr<const SPictureFrames::Frame>> Finish() {
    std::vector<std::shared_ptr<const SPictureFrames::Frame>> out;
    std::vector<uint64_t> hashes;
    for (auto& frame : frames_) {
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
      frame = SPictureFrames::Frame();
    }
    return out;
  }

 private:
  void Append(SPictureFrames::Frame& frame, const uint32_t* straight) {
    int first = 0, last = frameWidth_;
    row_.resize(static_cast<size_t>(frameWidth_));
    for (int x = 0; x < frameWidth_; ++x) row_[static_cast<size_t>(x)] = PremultiplyPixel(straight[x]);
    while (first < last && row_[static_cast<size_t>(first)] == 0) ++first;
    while (last > first && row_[static_cast<size_t>(last - 1)] == 0) --last;
    frame.rows.push_back(SPictureFrames::Span{static_cast<uint16_t>(first), static_cast<uint16_t>(last - first),
                                              static_cast<uint32_t>(frame.pixels.size())});
    frame.pixels.insert(frame.pixels.end(), row_.begin() + first, row_.begin() + last);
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

  int frameWidth_;
  int frameHeight_;
  bool vertical_;
  std::vector<SPictureFrames::Frame> frames_;
  std::vector<uint32_t> row_;
};

std::shared_ptr<const SPictureFrames> SPictureFrames::Cut(const BYTE* data, size_t size, int count, bool vertical) {
  int width = 0, height = 0;
  if (count < 1 || !IsPlainPng(data, size, width, height)) return nullptr;
  if ((vertical ? height : width) % count != 0) return nullptr;
  const int frameWidth = vertical ? width : width / count;
  const int frameHeight = vertical ? height / count : height;
  if (frameWidth > 0xFFFF) return nullptr;  // spans count in 16 bits
  FrameCutter cutter(frameWidth, frameHeight, count, vertical);
  if (!ReadPlainPngRows(data, size, cutter)) return nullptr;
  auto frames = std::make_shared<SPictureFrames>();
  frames->frameWidth_ = frameWidth;
  frames->frameHeight_ = frameHeight;
  frames->vertical_ = vertical;
  frames->frames_ = cutter.Finish();
  return frames;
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
  const Frame& frame = *frames_[static_cast<size_t>(index)];
  const size_t width = static_cast<size_t>(frameWidth_);
  std::fill(out, out + width * static_cast<size_t>(frameHeight_), 0u);
  for (size_t y = 0; y < frame.rows.size(); ++y) {
    const Span& span = frame.rows[y];
    std::memcpy(out + y * width + span.first, frame.pixels.data() + span.offset, span.count * sizeof(uint32_t));
  }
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
