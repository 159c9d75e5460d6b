#include "kit/png_rows.h"

#include <cstring>
#include <vector>

namespace SOUI {
namespace {

uint32_t BigEndian32(const BYTE* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t Crc32(const BYTE* p, size_t n) {
  static uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    made = true;
  }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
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

// --- inflate -----------------------------------------------------------------------------------

class BitReader {
 public:
  BitReader(const BYTE* p, const BYTE* end) : p_(p), end_(end) {}
  uint32_t Bits(int n) {
    while (count_ < n) {
      if (p_ == end_) {
        overrun_ = true;
        return 0;
      }
      buffer_ |= uint32_t(*p_++) << count_;
      count_ += 8;
    }
    const uint32_t v = buffer_ & ((1u << n) - 1);
    buffer_ >>= n;
    count_ -= n;
    return v;
  }
  void ToByteBoundary() {
    buffer_ = 0;
    count_ = 0;
  }
  bool Overrun() const { return overrun_; }
  const BYTE* Position() const { return p_; }
  void Skip(size_t n) { p_ += n; }
  size_t Left() const { return static_cast<size_t>(end_ - p_); }

 private:
  const BYTE* p_;
  const BYTE* end_;
  uint32_t buffer_ = 0;
  int count_ = 0;
  bool overrun_ = false;
};

// A canonical Huffman code: how many codes of each length, symbols in code order.
struct Huffman {
  short count[16];
  short symbol[288];
};

// False for an over-subscribed set of lengths; an incomplete one is allowed (a single distance code).
bool BuildHuffman(Huffman& h, const BYTE* lengths, int n) {
  std::memset(h.count, 0, sizeof(h.count));
  for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
  if (h.count[0] == n) return true;
  int left = 1;
  for (int len = 1; len < 16; ++len) {
    left <<= 1;
    left -= h.count[len];
    if (left < 0) return false;
  }
  short offsets[16];
  offsets[1] = 0;
  for (int len = 1; len < 15; ++len) offsets[len + 1] = static_cast<short>(offsets[len] + h.count[len]);
  for (int s = 0; s < n; ++s) {
    if (lengths[s] != 0) h.symbol[offsets[lengths[s]]++] = static_cast<short>(s);
  }
  return true;
}

int DecodeSymbol(BitReader& in, const Huffman& h) {
  int code = 0, first = 0, index = 0;
  for (int len = 1; len < 16; ++len) {
    code |= static_cast<int>(in.Bits(1));
    const int count = h.count[len];
    if (code - count < first) return h.symbol[index + (code - first)];
    index += count;
    first += count;
    first <<= 1;
    code <<= 1;
  }
  return -1;
}

// Output through a 64 KiB ring (deflate refers back at most 32 KiB), handed on in pieces.
class Inflater {
 public:
  virtual ~Inflater() = default;
  bool Run(BitReader& in);

 protected:
  virtual bool Take(const BYTE* p, size_t n) = 0;

 private:
  bool Stored(BitReader& in);
  bool Codes(BitReader& in, const Huffman& lengths, const Huffman& distances);
  bool Fixed(BitReader& in);
  bool Dynamic(BitReader& in);
  bool Flush();
  void Put(BYTE b) { ring_[out_++ & kMask] = b; }

  static constexpr size_t kRing = 1 << 16;
  static constexpr size_t kMask = kRing - 1;
  std::vector<BYTE> ring_ = std::vector<BYTE>(kRing);
  size_t out_ = 0;
  size_t flushed_ = 0;
};

bool Inflater::Flush() {
  while (flushed_ < out_) {
    const size_t at = flushed_ & kMask;
    size_t n = out_ - flushed_;
    if (n > kRing - at) n = kRing - at;
    if (!Take(ring_.data() + at, n)) return false;
    flushed_ += n;
  }
  return true;
}

bool Inflater::Stored(BitReader& in) {
  in.ToByteBoundary();
  if (in.Left() < 4) return false;
  const BYTE* p = in.Position();
  const unsigned len = p[0] | (p[1] << 8), nlen = p[2] | (p[3] << 8);
  if (len != (~nlen & 0xFFFF)) return false;
  in.Skip(4);
  if (in.Left() < len) return false;
  const BYTE* bytes = in.Position();
  for (unsigned i = 0; i < len; ++i) {
    Put(bytes[i]);
    if (out_ - flushed_ >= kRing / 2 && !Flush()) return false;
  }
  in.Skip(len);
  return true;
}

bool Inflater::Codes(BitReader& in, const Huffman& lengths, const Huffman& distances) {
  static const short kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const short kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const int kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static const short kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  for (;;) {
    const int symbol = DecodeSymbol(in, lengths);
    if (symbol < 0 || in.Overrun()) return false;
    if (symbol < 256) {
      Put(static_cast<BYTE>(symbol));
    } else if (symbol == 256) {
      return true;
    } else {
      const int l = symbol - 257;
      if (l >= 29) return false;
      const int len = kLengthBase[l] + static_cast<int>(in.Bits(kLengthExtra[l]));
      const int d = DecodeSymbol(in, distances);
      if (d < 0 || d >= 30) return false;
      const size_t dist = static_cast<size_t>(kDistanceBase[d]) + in.Bits(kDistanceExtra[d]);
      if (dist > out_ || in.Overrun()) return false;
      for (int i = 0; i < len; ++i) Put(ring_[(out_ - dist) & kMask]);
    }
    if (out_ - flushed_ >= kRing / 2 && !Flush()) return false;
  }
}

bool Inflater::Fixed(BitReader& in) {
  static Huffman lengths, distances;
  static bool made = false;
  if (!made) {
    BYTE l[288];
    int s = 0;
    for (; s < 144; ++s) l[s] = 8;
    for (; s < 256; ++s) l[s] = 9;
    for (; s < 280; ++s) l[s] = 7;
    for (; s < 288; ++s) l[s] = 8;
    BuildHuffman(lengths, l, 288);
    for (s = 0; s < 30; ++s) l[s] = 5;
    BuildHuffman(distances, l, 30);
    made = true;
  }
  return Codes(in, lengths, distances);
}

bool Inflater::Dynamic(BitReader& in) {
  static const BYTE kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  const int nlen = static_cast<int>(in.Bits(5)) + 257;
  const int ndist = static_cast<int>(in.Bits(5)) + 1;
  const int ncode = static_cast<int>(in.Bits(4)) + 4;
  if (nlen > 286 || ndist > 30) return false;
  BYTE lengths[320] = {};
  for (int i = 0; i < ncode; ++i) lengths[kOrder[i]] = static_cast<BYTE>(in.Bits(3));
  Huffman codeLengths;
  if (!BuildHuffman(codeLengths, lengths, 19)) return false;
  std::memset(lengths, 0, sizeof(lengths));
  int index = 0;
  while (index < nlen + ndist) {
    int symbol = DecodeSymbol(in, codeLengths);
    if (symbol < 0 || in.Overrun()) return false;
    if (symbol < 16) {
      lengths[index++] = static_cast<BYTE>(symbol);
      continue;
    }
    BYTE value = 0;
    int repeat;
    if (symbol == 16) {
      if (index == 0) return false;
      value = lengths[index - 1];
      repeat = 3 + static_cast<int>(in.Bits(2));
    } else if (symbol == 17) {
      repeat = 3 + static_cast<int>(in.Bits(3));
    } else {
      repeat = 11 + static_cast<int>(in.Bits(7));
    }
    if (index + repeat > nlen + ndist) return false;
    while (repeat--) lengths[index++] = value;
  }
  if (lengths[256] == 0) return false;
  Huffman literal, distance;
  if (!BuildHuffman(literal, lengths, nlen) || !BuildHuffman(distance, lengths + nlen, ndist)) return false;
  return Codes(in, literal, distance);
}

bool Inflater::Run(BitReader& in) {
  bool last = false;
  while (!last) {
    last = in.Bits(1) != 0;
    const uint32_t type = in.Bits(2);
    bool ok = false;
    if (type == 0) {
      ok = Stored(in);
    } else if (type == 1) {
      ok = Fixed(in);
    } else if (type == 2) {
      ok = Dynamic(in);
    }
    if (!ok || in.Overrun()) return false;
  }
  return Flush();
}

// --- rows ----------------------------------------------------------------------------------------

uint32_t Adler32(uint32_t adler, const BYTE* p, size_t n) {
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  while (n > 0) {
    size_t chunk = n < 5552 ? n : 5552;
    n -= chunk;
    while (chunk--) {
      a += *p++;
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return (b << 16) | a;
}

BYTE Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return static_cast<BYTE>(a);
  return static_cast<BYTE>(pb <= pc ? b : c);
}

// Gathers the inflated bytes into rows, undoes each row's filter and hands the pixels on.
class RowAssembler : public Inflater {
 public:
  RowAssembler(const PlainPng& png, IPngRowSink& sink)
      : png_(png),
        sink_(sink),
        stride_(static_cast<size_t>(png.width) * static_cast<size_t>(png.bytesPerPixel)),
        row_(stride_ + 1),
        previous_(stride_, 0),
        pixels_(static_cast<size_t>(png.width)) {}
  bool Complete() const { return y_ == png_.height; }
  uint32_t Checksum() const { return adler_; }

 protected:
  bool Take(const BYTE* p, size_t n) override {
    adler_ = Adler32(adler_, p, n);
    while (n > 0) {
      if (y_ >= png_.height) return false;  // more data than rows
      size_t part = row_.size() - fill_;
      if (part > n) part = n;
      std::memcpy(row_.data() + fill_, p, part);
      fill_ += part;
      p += part;
      n -= part;
      if (fill_ == row_.size() && !EndRow()) return false;
    }
    return true;
  }

 private:
  bool EndRow() {
    const int filter = row_[0];
    BYTE* cur = row_.data() + 1;
    const BYTE* up = previous_.data();
    const size_t bpp = static_cast<size_t>(png_.bytesPerPixel);
    switch (filter) {
      case 0:
        break;
      case 1:
        for (size_t i = bpp; i < stride_; ++i) cur[i] = static_cast<BYTE>(cur[i] + cur[i - bpp]);
        break;
      case 2:
        for (size_t i = 0; i < stride_; ++i) cur[i] = static_cast<BYTE>(cur[i] + up[i]);
        break;
      case 3:
        for (size_t i = 0; i < stride_; ++i) {
          const int left = i >= bpp ? cur[i - bpp] : 0;
          cur[i] = static_cast<BYTE>(cur[i] + ((left + up[i]) >> 1));
        }
        break;
      case 4:
        for (size_t i = 0; i < stride_; ++i) {
          const int left = i >= bpp ? cur[i - bpp] : 0, upLeft = i >= bpp ? up[i - bpp] : 0;
          cur[i] = static_cast<BYTE>(cur[i] + Paeth(left, up[i], upLeft));
        }
        break;
      default:
        return false;
    }
    for (size_t x = 0; x < pixels_.size(); ++x) {
      const BYTE* s = cur + x * bpp;
      const uint32_t alpha = bpp == 4 ? s[3] : 0xFF;
      pixels_[x] = (alpha << 24) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
    }
    sink_.OnRow(y_++, pixels_.data());
    std::memcpy(previous_.data(), cur, stride_);
    fill_ = 0;
    return true;
  }

  const PlainPng& png_;
  IPngRowSink& sink_;
  size_t stride_;
  std::vector<BYTE> row_;  // filter byte, then the row
  std::vector<BYTE> previous_;
  std::vector<uint32_t> pixels_;
  size_t fill_ = 0;
  int y_ = 0;
  uint32_t adler_ = 1;
};

}  // namespace

bool IsPlainPng(const BYTE* data, size_t size, int& width, int& height) {
  return ParseChunks(data, size, nullptr, width, height);
}

bool ReadPlainPngRows(const BYTE* data, size_t size, IPngRowSink& sink) {
  PlainPng png;
  int w = 0, h = 0;
  if (!ParseChunks(data, size, &png, w, h)) return false;
  // zlib wrapper: deflate, no preset dictionary, a valid header check; Adler-32 at the end.
  const std::vector<BYTE>& z = png.zlib;
  if (z.size() < 6 || (z[0] & 0x0F) != 8 || (z[0] >> 4) > 7 || (z[1] & 0x20) != 0 || ((z[0] << 8) | z[1]) % 31 != 0) {
    return false;
  }
  BitReader in(z.data() + 2, z.data() + z.size());
  RowAssembler rows(png, sink);
  if (!rows.Run(in) || !rows.Complete()) return false;
  if (in.Left() < 4) return false;
  return BigEndian32(in.Position()) == rows.Checksum();
}

}  // namespace SOUI
