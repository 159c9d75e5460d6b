#include "kit/png_rows.h"

#include <cstring>
#include <vector>

#include "kit/inflate.h"

namespace SOUI {
namespace {

uint32_t BigEndian32(const BYTE* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

struct Crc32Table {
  uint32_t entries[256];
  Crc32Table() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[i] = c;
    }
  }
};

uint32_t Crc32(const BYTE* p, size_t n) {
  static const Crc32Table table;  // built once, whichever thread comes first
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table.entries[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Chunks that change no pixel as the image decoder reads them.
bool HarmlessChunk(const BYTE* type) {
  static const char* const kKinds[] = {"tEXt", "zTXt", "iTXt", "tIME", "pHYs", "bKGD"};
  for (const char* kind : kKinds) {
    if (std::memcmp(type, kind, 4) == 0) return true;
  }
  return false;
}

struct PlainPng {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 0;
  std::vector<BYTE> zlib;  // the IDAT chunks joined
};

bool ParseChunks(const BYTE* data, size_t size, PlainPng* out, int& width, int& height) {
  static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
  size_t pos = 8;
  bool header = false, idatSeen = false, idatOver = false;
  while (size - pos >= 12) {
    const uint32_t length = BigEndian32(data + pos);
    if (length > size - pos - 12) return false;
    const BYTE* type = data + pos + 4;
    const BYTE* body = type + 4;
    if (Crc32(type, length + 4) != BigEndian32(body + length)) return false;
    pos += 12 + length;
    if (!header) {
      // 8-bit samples, RGB (2) or RGBA (6), compression 0, filter 0, no interlacing.
      if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
      const uint32_t w = BigEndian32(body), h = BigEndian32(body + 4);
      if (w == 0 || h == 0 || w > 0x7FFFFFFF / 4 || h > 0x7FFFFFFF) return false;
      if (body[8] != 8 || (body[9] != 2 && body[9] != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0) {
        return false;
      }
      width = static_cast<int>(w);
      height = static_cast<int>(h);
      if (out) {
        out->width = width;
        out->height = height;
        out->bytesPerPixel = body[9] == 6 ? 4 : 3;
      }
      header = true;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      if (idatOver) return false;
      idatSeen = true;
      if (out) out->zlib.insert(out->zlib.end(), body, body + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      return idatSeen;
    } else if (HarmlessChunk(type)) {
      idatOver = idatSeen;
    } else {
      return false;
    }
  }
  return false;
}

// --- rows ----------------------------------------------------------------------------------------

// Adler-32 eight bytes at a time. Sequentially, b gains a after every byte; over a run of words
// that is 8 a for each word, 8 times the sum of all bytes before each word, and each byte once
// for every place after it within its word (8 for the first, 1 for the last), so per-place byte
// sums (four 16-bit lanes of even and of odd places) give b without a chain through every byte.
uint32_t Adler32(uint32_t adler, const BYTE* p, size_t n) {
  constexpr uint32_t kBase = 65521;
  constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (n >= 8) {
    const size_t words = n / 8 < 256 ? n / 8 : 256;  // 256 x 255 still fits a 16-bit lane
    n -= words * 8;
    uint64_t even = 0, odd = 0;  // byte sums of places 0, 2, 4, 6 and 1, 3, 5, 7, a lane each
    uint64_t earlier = 0;        // the sum, over the words, of the bytes before each
    uint32_t sum = 0;            // bytes so far in this run
    for (size_t w = 0; w < words; ++w, p += 8) {
      uint64_t v;
      std::memcpy(&v, p, 8);  // Windows runs little-endian: place 0 is the low byte
      const uint64_t e = v & kLowBytes, o = (v >> 8) & kLowBytes;
      earlier += sum;
      even += e;
      odd += o;
      sum += static_cast<uint32_t>(((e + o) * 0x0001000100010001ull) >> 48);  // the four lanes added
    }
    uint64_t bigB = b + 8ull * words * a + 8 * earlier;
    for (int lane = 0; lane < 4; ++lane) {
      bigB += (8u - 2 * lane) * ((even >> (16 * lane)) & 0xFFFF) + (7u - 2 * lane) * ((odd >> (16 * lane)) & 0xFFFF);
    }
    a = (a + sum) % kBase;
    b = static_cast<uint32_t>(bigB % kBase);
  }
  while (n--) {
    a += *p++;
    b += a;
  }
  return ((b % kBase) << 16) | (a % kBase);
}

BYTE Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return static_cast<BYTE>(a);
  return static_cast<BYTE>(pb <= pc ? b : c);
}

// Undoes a row's filter in place; false for an unknown filter.
bool Unfilter(int filter, BYTE* cur, const BYTE* up, size_t stride, size_t bpp) {
  switch (filter) {
    case 0:
      return true;
    case 1:
      for (size_t i = bpp; i < stride; ++i) cur[i] = static_cast<BYTE>(cur[i] + cur[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < stride; ++i) cur[i] = static_cast<BYTE>(cur[i] + up[i]);
      return true;
    case 3:
      for (size_t i = 0; i < stride; ++i) {
        const int left = i >= bpp ? cur[i - bpp] : 0;
        cur[i] = static_cast<BYTE>(cur[i] + ((left + up[i]) >> 1));
      }
      return true;
    case 4:
      for (size_t i = 0; i < stride; ++i) {
        const int left = i >= bpp ? cur[i - bpp] : 0, upLeft = i >= bpp ? up[i - bpp] : 0;
        cur[i] = static_cast<BYTE>(cur[i] + Paeth(left, up[i], upLeft));
      }
      return true;
    default:
      return false;
  }
}

// R, G, B (and A) bytes as straight 0xAARRGGBB.
void ToPixels(const BYTE* bytes, size_t bpp, uint32_t* pixels, size_t count) {
  if (bpp == 4) {
    for (size_t x = 0; x < count; ++x) {
      uint32_t v;  // A B G R from the top byte down: Windows runs little-endian
      std::memcpy(&v, bytes + 4 * x, 4);
      pixels[x] = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
    }
    return;
  }
  for (size_t x = 0; x < count; ++x) {
    const BYTE* s = bytes + 3 * x;
    pixels[x] = 0xFF000000u | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
  }
}

// Gathers the inflated bytes into rows, undoes each row's filter and hands the pixels on.
class RowAssembler : public IInflateSink {
 public:
  RowAssembler(const PlainPng& png, IPngRowSink& sink, int columns)
      : png_(png),
        sink_(sink),
        stride_(static_cast<size_t>(png.width) * static_cast<size_t>(png.bytesPerPixel)),
        kept_(1 + static_cast<size_t>(columns) * static_cast<size_t>(png.bytesPerPixel)),
        row_(kept_),
        previous_(kept_, 0),
        pixels_(static_cast<size_t>(columns)) {}
  bool Complete() const { return y_ == png_.height; }
  uint32_t Checksum() const { return adler_; }

  bool Take(const BYTE* p, size_t n) override {
    adler_ = Adler32(adler_, p, n);
    while (n > 0) {
      if (y_ >= png_.height) return false;  // more data than rows
      size_t part = stride_ + 1 - fill_;
      if (part > n) part = n;
      // Only the bytes of the columns handed on are kept: their filters need nothing to their
      // right (the first frame of a strip copies 1/115 of the rows' bytes).
      if (fill_ < kept_) std::memcpy(row_.data() + fill_, p, part < kept_ - fill_ ? part : kept_ - fill_);
      fill_ += part;
      p += part;
      n -= part;
      if (fill_ == stride_ + 1 && !EndRow()) return false;
    }
    return true;
  }

 private:
  // Both rows hold their filter byte first.
  bool EndRow() {
    BYTE* cur = row_.data() + 1;
    const size_t bpp = static_cast<size_t>(png_.bytesPerPixel);
    if (!Unfilter(row_[0], cur, previous_.data() + 1, pixels_.size() * bpp, bpp)) return false;
    ToPixels(cur, bpp, pixels_.data(), pixels_.size());
    sink_.OnRow(y_++, pixels_.data());
    row_.swap(previous_);
    fill_ = 0;
    return true;
  }

  const PlainPng& png_;
  IPngRowSink& sink_;
  size_t stride_;
  size_t kept_;                 // the filter byte and the bytes of the columns handed on
  std::vector<BYTE> row_;       // filter byte, then the row as far as kept
  std::vector<BYTE> previous_;  // the row above, unfiltered as far as the pixels go; zeros above the first
  std::vector<uint32_t> pixels_;  // the columns handed on
  size_t fill_ = 0;
  int y_ = 0;
  uint32_t adler_ = 1;
};

}  // namespace

bool IsPlainPng(const BYTE* data, size_t size, int& width, int& height) {
  return ParseChunks(data, size, nullptr, width, height);
}

bool ReadPlainPngRows(const BYTE* data, size_t size, IPngRowSink& sink, int columns) {
  PlainPng png;
  int w = 0, h = 0;
  if (!ParseChunks(data, size, &png, w, h)) return false;
  if (columns <= 0 || columns > w) columns = w;
  // zlib wrapper: deflate, no preset dictionary, a valid header check; Adler-32 at the end.
  const std::vector<BYTE>& z = png.zlib;
  if (z.size() < 6 || (z[0] & 0x0F) != 8 || (z[0] >> 4) > 7 || (z[1] & 0x20) != 0 || ((z[0] << 8) | z[1]) % 31 != 0) {
    return false;
  }
  RowAssembler rows(png, sink, columns);
  size_t used = 0;
  if (!Inflate(z.data() + 2, z.size() - 2, rows, used) || !rows.Complete()) return false;
  if (z.size() - 2 - used < 4) return false;
  return BigEndian32(z.data() + 2 + used) == rows.Checksum();
}

}  // namespace SOUI
