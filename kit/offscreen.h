// A rendered picture of a host window, for tests and screenshots.
#ifndef NIVORA_KIT_OFFSCREEN_H
#define NIVORA_KIT_OFFSCREEN_H

#include <cstdint>
#include <vector>

#include "kit/types.h"

namespace SOUI {

struct SOffscreenImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB, rows top-down

  // Straight (not premultiplied) 0xAARRGGBB at x, y; 0 outside the picture.
  uint32_t Pixel(int x, int y) const;
  BYTE Alpha(int x, int y) const { return static_cast<BYTE>(Pixel(x, y) >> 24); }
  // Writes a PNG with alpha (GDI+); false on failure.
  bool SavePng(const SStringW& path) const;
};

}  // namespace SOUI

#endif
