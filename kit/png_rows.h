// Rows of a plain PNG, decoded one at a time (kit-internal). A strip of animation frames is
// 39,100 pixels wide: decoded whole it needs 65 MB (three times that inside GDI+ while it
// decodes), while cut into frames as its rows arrive it needs a few rows. Plain means 8-bit RGBA
// or RGB, not interlaced, without palette or colour-space chunks, as the installer's pictures
// are stored; every other PNG is left to the image decoder.
#ifndef NIVORA_KIT_PNG_ROWS_H
#define NIVORA_KIT_PNG_ROWS_H

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace SOUI {

class IPngRowSink {
 public:
  virtual ~IPngRowSink() = default;
  // Row y (top-down) of straight 0xAARRGGBB pixels, as many as the picture is wide (or as asked).
  virtual void OnRow(int y, const uint32_t* pixels) = 0;
};

// True when the bytes are a plain PNG (chunks checked, not decoded); gives its size.
bool IsPlainPng(const BYTE* data, size_t size, int& width, int& height);

// Decodes a plain PNG into the sink row by row; false when the bytes are not one or are damaged
// (checksums included), possibly after some rows. With `columns` (1 to the width) only that many
// pixels from the left of each row are worked out and handed on: a row's filters depend only on
// what lies left of and above a byte, so the first frame of a strip costs little more than the
// inflating.
bool ReadPlainPngRows(const BYTE* data, size_t size, IPngRowSink& sink, int columns = 0);

}  // namespace SOUI

#endif
