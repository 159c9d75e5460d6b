#include "kit/bitmap32.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "kit/decode_ahead.h"
#include "kit/work_meter.h"

namespace SOUI {
namespace {

// Pictures up to this many pixels are decoded ahead whole at once; bigger ones wait for their
// layout, since a strip of frames is better cut up than decoded whole.
constexpr long long kWholeAheadPixels = 1 << 20;

// The one frame drawn out of a strip's frames, shared by every strip: one animation shows at a
// time, and drawing a frame again costs a fraction of a millisecond. Drawing is on the UI thread.
struct ShownFrame {
  const void* source = nullptr;  // the strip's frames, or its job while the worker cuts it
  int index = -1;
  std::vector<uint32_t> pixels;
};

ShownFrame& TheShownFrame() {
  static auto* shown = new ShownFrame();
  return *shown;
}

// Frame index of source as the shown frame, drawn by draw(pixels) unless it is already the one
// shown; null when draw fails.
template <typename DrawFrame>
const uint32_t* SharedFrame(const void* source, int index, CSize size, DrawFrame draw) {
  ShownFrame& shown = TheShownFrame();
  if (shown.source != source || shown.index != index) {
    shown.pixels.resize(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
    if (!draw(shown.pixels.data())) {
      shown = ShownFrame();
      return nullptr;
    }
    shown.source = source;
    shown.index = index;
  }
  return shown.pixels.data();
}

// Forgets the shown frame when it came from this source, which is going away.
void ForgetShownFrame(const void* source) {
  if (source && TheShownFrame().source == source) TheShownFrame() = ShownFrame();
}

uint32_t BigEndian32(const BYTE* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

bool PngHeaderSize(const void* data, size_t size, int& width, int& height) {
  static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const BYTE* p = static_cast<const BYTE*>(data);
  // Signature, then the IHDR chunk: length, "IHDR", width, height.
  if (!p || size < 24 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
  uint32_t w = BigEndian32(p + 16), h = BigEndian32(p + 20);
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

SBitmap32::~SBitmap32() { DropPending(); }

void SBitmap32::Changed() const {
  static std::atomic<unsigned long long> versions{0};
  version_ = ++versions;
}

void SBitmap32::DropPending() {
  awaitingLayout_ = false;
  ForgetShownFrame(frames_.get());
  ForgetShownFrame(pending_.get());
  frames_.reset();
  if (!pending_) return;
  pending_->Cancel();
  pending_.reset();
}

void SBitmap32::TakePending() const {
  if (!pending_) return;
  SKitWorkTimer timer(KitWork().pictureTakeMs);
  ++KitWork().picturesTaken;
  std::shared_ptr<SDecodeJob> job = std::move(pending_);
  ForgetShownFrame(job.get());
  SDecodedPicture picture;
  if (job->Take(picture)) {
    pixels_.swap(picture.pixels);
    frames_ = std::move(picture.frames);
  } else {
    pixels_.clear();
  }
  Changed();
}

void SBitmap32::DropPixels() {
  DropPending();
  std::vector<uint32_t>().swap(pixels_);
  Changed();
}

void SBitmap32::UseAsFrames(int count, bool vertical) {
  if (!pending_ || !awaitingLayout_) return;
  awaitingLayout_ = false;
  if (count > 1) pending_->CutIntoFrames(count, vertical);
  DecodeAhead(pending_);
}

HRESULT SBitmap32::Init(int width, int height, const uint32_t* bits) {
  if (width < 0 || height < 0) return E_INVALIDARG;
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (bits) {
    pixels_.assign(bits, bits + count);
  } else {
    pixels_.assign(count, 0);
  }
  DropPending();
  width_ = width;
  height_ = height;
  Changed();
  return S_OK;
}

HRESULT SBitmap32::LoadFromMemory(const void* data, size_t size) {
  if (!decoder_ || !data || size == 0) return E_FAIL;
  int w = 0, h = 0;
  if (PngHeaderSize(data, size, w, h)) {
    const BYTE* first = static_cast<const BYTE*>(data);
    DropPending();
    pending_ = std::make_shared<SDecodeJob>(decoder_, std::vector<BYTE>(first, first + size), w, h);
    if (static_cast<long long>(w) * h <= kWholeAheadPixels) {
      DecodeAhead(pending_);
    } else {
      awaitingLayout_ = true;
    }
    pixels_.clear();
    width_ = w;
    height_ = h;
    Changed();
    return S_OK;
  }
  std::vector<uint32_t> pixels;
  if (!decoder_->Decode(data, size, w, h, pixels)) return E_FAIL;
  pixels_.swap(pixels);
  DropPending();
  width_ = w;
  height_ = h;
  Changed();
  return S_OK;
}

HRESULT SBitmap32::LoadFromFile(LPCWSTR path) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return E_FAIL;
  std::vector<BYTE> bytes;
  BYTE chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  fclose(f);
  return LoadFromMemory(bytes.data(), bytes.size());
}

const uint32_t* SBitmap32::GetPixelBits() const {
  TakePending();
  if (frames_ && pixels_.empty()) {
    // Asked for the whole strip: put it together from its frames.
    const CSize size = frames_->FrameSize();
    const size_t frameWidth = static_cast<size_t>(size.cx), stride = static_cast<size_t>(width_);
    std::vector<uint32_t> frame(frameWidth * static_cast<size_t>(size.cy));
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    for (int k = 0; k < frames_->Count(); ++k) {
      frames_->Draw(k, frame.data());
      const CRect at = frames_->FrameRect(k);
      for (int y = 0; y < size.cy; ++y) {
        std::copy(frame.begin() + static_cast<ptrdiff_t>(y * frameWidth),
                  frame.begin() + static_cast<ptrdiff_t>((y + 1) * frameWidth),
                  pixels_.begin() + static_cast<ptrdiff_t>((at.top + y) * stride + static_cast<size_t>(at.left)));
      }
    }
  }
  return pixels_.empty() ? nullptr : pixels_.data();
}

// The frame holding src, cut on its own while the worker still cuts the whole strip, so that a
// first drawing does not wait for all of it; null when the strip is to be taken instead.
const uint32_t* SBitmap32::FrameWhileCutting(CRect& src, int& width, int& height) const {
  if (!pending_ || !pending_->CutsIntoFrames() || src.left < 0 || src.top < 0) return nullptr;
  const int count = pending_->FrameCount();
  const bool vertical = pending_->FramesVertical();
  const CSize size(vertical ? width_ : width_ / count, vertical ? height_ / count : height_);
  if (size.cx <= 0 || size.cy <= 0) return nullptr;
  const int index = vertical ? src.top / size.cy : src.left / size.cx;
  if (index >= count) return nullptr;
  const CRect frame(vertical ? 0 : index * size.cx, vertical ? index * size.cy : 0,
                    vertical ? size.cx : (index + 1) * size.cx, vertical ? (index + 1) * size.cy : size.cy);
  if (src.right > frame.right || src.bottom > frame.bottom) return nullptr;
  const uint32_t* pixels = SharedFrame(pending_.get(), index, size, [&](uint32_t* out) {
    return pending_->DrawFrameMeanwhile(index, out);
  });
  if (pixels == nullptr) return nullptr;
  src.OffsetRect(-frame.left, -frame.top);
  width = size.cx;
  height = size.cy;
  return pixels;
}

const uint32_t* SBitmap32::GetPartBits(CRect& src, int& width, int& height) const {
  if (const uint32_t* bits = FrameWhileCutting(src, width, height)) return bits;
  TakePending();
  if (frames_ && pixels_.empty() && src.left >= 0 && src.top >= 0) {
    const CSize size = frames_->FrameSize();
    const int index = frames_->Vertical() ? src.top / size.cy : src.left / size.cx;
    const CRect frame = index < frames_->Count() ? frames_->FrameRect(index) : CRect();
    if (src.right <= frame.right && src.bottom <= frame.bottom) {
      const uint32_t* pixels = SharedFrame(frames_.get(), index, size, [&](uint32_t* out) {
        frames_->Draw(index, out);
        return true;
      });
      src.OffsetRect(-frame.left, -frame.top);
      width = size.cx;
      height = size.cy;
      return pixels;
    }
  }
  width = width_;
  height = height_;
  return GetPixelBits();
}

}  // namespace SOUI
