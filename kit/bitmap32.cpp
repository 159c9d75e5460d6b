#include "kit/bitmap32.h"

#include <cstdio>

namespace SOUI {

HRESULT SBitmap32::Init(int width, int height, const uint32_t* bits) {
  if (width < 0 || height < 0) return E_INVALIDARG;
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (bits) {
    pixels_.assign(bits, bits + count);
  } else {
    pixels_.assign(count, 0);
  }
  width_ = width;
  height_ = height;
  return S_OK;
}

HRESULT SBitmap32::LoadFromMemory(const void* data, size_t size) {
  if (!decoder_ || !data || size == 0) return E_FAIL;
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  if (!decoder_->Decode(data, size, w, h, pixels)) return E_FAIL;
  pixels_.swap(pixels);
  width_ = w;
  height_ = h;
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

}  // namespace SOUI
