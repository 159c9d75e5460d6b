#include "kit/render_gdi.h"

#include <shlwapi.h>

#include <cstring>

#include "kit/bitmap32.h"
#include "kit/gdiplus_session.h"
#include "kit/pixel_blend.h"
#include "kit/png_rows.h"
#include "kit/render_target32.h"

namespace SOUI {
namespace {

struct StreamHolder {
  IStream* stream = nullptr;
  ~StreamHolder() {
    if (stream) stream->Release();
  }
};

// Straight ARGB rows from GDI+ into premultiplied pixels.
bool CopyPremultiplied(Gdiplus::Bitmap& image, int& width, int& height, std::vector<uint32_t>& pixels) {
  int w = static_cast<int>(image.GetWidth()), h = static_cast<int>(image.GetHeight());
  if (w <= 0 || h <= 0) return false;
  Gdiplus::Rect rect(0, 0, w, h);
  Gdiplus::BitmapData data{};
  if (image.LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return false;
  pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
    uint32_t* out = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int x = 0; x < w; ++x) out[x] = PremultiplyPixel(row[x]);
  }
  image.UnlockBits(&data);
  width = w;
  height = h;
  return true;
}

// A plain PNG's rows, premultiplied as CopyPremultiplied makes GDI+'s.
class PremultipliedPicture : public IPngRowSink {
 public:
  PremultipliedPicture(int width, int height, std::vector<uint32_t>& pixels) : width_(width), pixels_(pixels) {
    pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  }
  void OnRow(int y, const uint32_t* straight) override {
    uint32_t* out = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = 0; x < width_; ++x) out[x] = PremultiplyPixel(straight[x]);
  }

 private:
  int width_;
  std::vector<uint32_t>& pixels_;
};

// The installer's pictures are plain PNGs: read by the kit's own decoder, they need neither
// GDI+'s copies nor Windows' imaging codecs, which under Wine take tens of milliseconds to
// load on the way to the first frame.
bool DecodePlainPng(const void* data, size_t size, int& width, int& height, std::vector<uint32_t>& pixels) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  int w = 0, h = 0;
  // What a header claims beyond any picture of ours is left to GDI+, which refuses it.
  constexpr unsigned long long kMostPixels = 1ull << 26;
  if (!IsPlainPng(bytes, size, w, h) || static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h) > kMostPixels) {
    return false;
  }
  std::vector<uint32_t> decoded;
  PremultipliedPicture picture(w, h, decoded);
  if (!ReadPlainPngRows(bytes, size, picture)) return false;
  pixels.swap(decoded);
  width = w;
  height = h;
  return true;
}

}  // namespace

SRenderFactory_GDI::SRenderFactory_GDI() : session_(new GdiplusSession()) {}

SRenderFactory_GDI::~SRenderFactory_GDI() = default;

IImgDecoderFactory* SRenderFactory_GDI::GetImgDecoderFactory() { return decoder_; }

void SRenderFactory_GDI::SetImgDecoderFactory(IImgDecoderFactory* factory) { decoder_ = factory; }

bool SRenderFactory_GDI::CreateBitmap(IBitmap** out) {
  if (!out) return false;
  *out = new SBitmap32(decoder_);
  return true;
}

bool SRenderFactory_GDI::CreateRenderTarget(IRenderTarget** out, int width, int height) {
  if (!out) return false;
  // A layout's host size is only text: a surface beyond any screen would ask for
  // gigabytes (or, on 32 bits, overflow the pixel count) and is refused instead.
  constexpr int kMaxSurfaceSide = 8192;
  if (width > kMaxSurfaceSide || height > kMaxSurfaceSide) return false;
  *out = new SRenderTarget32(width, height);
  return true;
}

SImgDecoderFactory_GDIP::SImgDecoderFactory_GDIP() : session_(new GdiplusSession()) {}

SImgDecoderFactory_GDIP::~SImgDecoderFactory_GDIP() = default;

bool SImgDecoderFactory_GDIP::Decode(const void* data, size_t size, int& width, int& height,
                                     std::vector<uint32_t>& pixels) {
  if (!data || size == 0 || size > 0x7FFFFFFF) return false;
  if (DecodePlainPng(data, size, width, height, pixels)) return true;
  if (!session_->Ok()) return false;
  StreamHolder holder;
  holder.stream = SHCreateMemStream(static_cast<const BYTE*>(data), static_cast<UINT>(size));
  if (!holder.stream) return false;
  Gdiplus::Bitmap image(holder.stream);
  if (image.GetLastStatus() != Gdiplus::Ok) return false;
  return CopyPremultiplied(image, width, height, pixels);
}

bool CreateImgDecoderFactory(LPCWSTR name, IImgDecoderFactory** out) {
  if (!out) return false;
  *out = nullptr;
  if (!name || wcscmp(name, L"imgdecoder-gdip") != 0) return false;
  *out = new SImgDecoderFactory_GDIP();
  return true;
}

}  // namespace SOUI
