/*
 * Reads single pixels and writes PNG files from a premultiplied picture, converting to straight
 * alpha on the way out.
 */
#include "kit/offscreen.h"

#include "kit/gdiplus_session.h"
#include "kit/pixel_blend.h"

namespace SOUI {
namespace {

bool PngEncoder(CLSID& clsid) {
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  // Size is in bytes and exceeds count times the struct size, because the strings the entries
  // point to lie in the same buffer.
  std::vector<BYTE> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

uint32_t SOffscreenImage::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return UnpremultiplyPixel(pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
}

bool SOffscreenImage::SavePng(const SStringW& path) const {
  if (width <= 0 || height <= 0) return false;
  GdiplusSession session;
  CLSID clsid;
  if (!session.Ok() || !PngEncoder(clsid)) return false;
  // PixelFormat32bppARGB means straight alpha, so the pixels are converted into a copy. The bitmap
  // uses this memory without copying it, so the vector must outlive the bitmap.
  std::vector<uint32_t> straight(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) straight[i] = UnpremultiplyPixel(pixels[i]);
  Gdiplus::Bitmap bitmap(width, height, width * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(straight.data()));
  return bitmap.Save(path.c_str(), &clsid, nullptr) == Gdiplus::Ok;
}

}  // namespace SOUI
