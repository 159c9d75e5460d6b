#include "kit/inflate.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace SOUI {
namespace {

// Bits taken from the least significant end of a 64-bit buffer. Past the end of the data the
// buffer fills with zero bits, counted, so that a stream cut short is noticed (Overrun) without
// a check for every bit read.
class BitReader {
 public:
  BitReader(const BYTE* p, const BYTE* end) : p_(p), end_(end) {}

  // At least 57 bits in the buffer afterwards: a literal/length code, its extra bits, a distance
  // code and its extra bits (48 at most) need no refill between them.
  void Refill() {
    if (end_ - p_ >= 8) {
      uint64_t next;
      std::memcpy(&next, p_, 8);  // Windows runs little-endian
      buffer_ |= next << count_;
      p_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= 56) {
      if (p_ < end_) {
        buffer_ |= uint64_t(*p_++) << count_;
      } else {
        padding_ += 8;
      }
      count_ += 8;
    }
  }
  // The next n (at most 32) bits, left in the buffer; Refill first.
  uint32_t Peek(int n) const { return static_cast<uint32_t>(buffer_ & ((uint64_t(1) << n) - 1)); }
  void Drop(int n) {
    buffer_ >>= n;
    count_ -= n;
  }
  uint32_t Bits(int n) {
    Refill();
    const uint32_t v = Peek(n);
    Drop(n);
    return v;
  }
  // Bits were taken from beyond the end of the data.
  bool Overrun() const { return padding_ > count_; }
  // Drops the bits up to the next byte boundary and gives back the whole bytes still buffered, so
  // that Position is the next byte of the data; false when the data ended before the boundary.
  bool ToByteBoundary() {
    Drop(count_ & 7);
    if (Overrun()) return false;
    p_ -= (count_ - padding_) >> 3;
    buffer_ = 0;
    count_ = 0;
    padding_ = 0;
    return true;
  }
  const BYTE* Position() const { return p_; }
  size_t Left() const { return static_cast<size_t>(end_ - p_); }
  void Skip(size_t n) { p_ += n; }

 private:
  const BYTE* p_;
  const BYTE* end_;
  uint64_t buffer_ = 0;
  int count_ = 0;
  int padding_ = 0;  // zero bits put in the buffer past the end of the data
};

// A canonical Huffman code. Codes of up to kFastBits bits decode with one look-up of the next
// kFastBits bits; longer ones (rare: deflate's codes are mostly short) walk the code lengths.
constexpr int kFastBits = 10;
struct Huffman {
  uint16_t fast[1 << kFastBits];  // symbol << 4 | code length; 0: longer code or no code
  uint16_t count[16];             // codes of each length
  uint16_t symbol[288];           // symbols in code order
};

// False for an over-subscribed set of lengths; an incomplete one is allowed (a single distance
// code), its unused codes decoding to nothing.
bool BuildHuffman(Huffman& h, const BYTE* lengths, int n) {
  std::memset(h.count, 0, sizeof(h.count));
  std::memset(h.fast, 0, sizeof(h.fast));
  for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
  h.count[0] = 0;
  int left = 1;
  for (int len = 1; len < 16; ++len) {
    left <<= 1;
    left -= h.count[len];
    if (left < 0) return false;
  }
  uint16_t offsets[16];
  unsigned next[16];  // the next code of each length
  offsets[1] = 0;
  next[1] = 0;
  for (int len = 1; len < 15; ++len) {
    offsets[len + 1] = static_cast<uint16_t>(offsets[len] + h.count[len]);
    next[len + 1] = (next[len] + h.count[len]) << 1;
  }
  for (int s = 0; s < n; ++s) {
    const int len = lengths[s];
    if (len == 0) continue;
    h.symbol[offsets[len]++] = static_cast<uint16_t>(s);
    const unsigned code = next[len]++;
    if (len > kFastBits) continue;
    // Codes go into the stream from their most significant bit: the table is indexed reversed.
    unsigned reversed = 0;
    for (int b = 0; b < len; ++b) reversed |= ((code >> b) & 1u) << (len - 1 - b);
    for (unsigned i = reversed; i < (1u << kFastBits); i += 1u << len) {
      h.fast[i] = static_cast<uint16_t>(s << 4 | len);
    }
  }
  return true;
}

// -1 when the bits are no code.
int DecodeLong(BitReader& in, const Huffman& h) {
  const uint32_t bits = in.Peek(15);
  int code = 0, first = 0, index = 0;
  for (int len = 1; len < 16; ++len) {
    code |= static_cast<int>((bits >> (len - 1)) & 1u);
    const int count = h.count[len];
    if (code - count < first) {
      in.Drop(len);
      return h.symbol[index + (code - first)];
    }
    index += count;
    first += count;
    first <<= 1;
    code <<= 1;
  }
  return -1;
}

// Refill first.
inline int Decode(BitReader& in, const Huffman& h) {
  const uint16_t entry = h.fast[in.Peek(kFastBits)];
  if (entry == 0) return DecodeLong(in, h);
  in.Drop(entry & 15);
  return entry >> 4;
}

// Repeats the dist bytes before `to` until len bytes are written. Overlapping matches are common
// (runs of one byte are dist 1, len 258): each copy doubles the pattern written, so that they take
// a few block copies rather than a byte at a time.
inline void CopyMatch(BYTE* to, size_t dist, size_t len) {
  const BYTE* from = to - dist;
  if (dist == 1) {
    std::memset(to, *from, len);
    return;
  }
  size_t span = dist;  // to - from: a whole number of patterns
  while (len > 0) {
    const size_t n = len < span ? len : span;
    std::memcpy(to, from, n);
    to += n;
    len -= n;
    span += n;
  }
}

struct FixedCodes {
  Huffman lengths;
  Huffman distances;
  FixedCodes() {
    BYTE l[288];
    int s = 0;
    for (; s < 144; ++s) l[s] = 8;
    for (; s < 256; ++s) l[s] = 9;
    for (; s < 280; ++s) l[s] = 7;
    for (; s < 288; ++s) l[s] = 8;
    BuildHuffman(lengths, l, 288);
    for (s = 0; s < 30; ++s) l[s] = 5;
    BuildHuffman(distances, l, 30);
  }
};

const FixedCodes& Fixed() {
  static const FixedCodes codes;  // built once, whichever thread comes first
  return codes;
}

// The output in one buffer: 32 KiB of history (deflate refers back at most that far), then the
// new bytes. When it fills, the new bytes go to the sink and the last 32 KiB move to the front,
// so that a match is always one contiguous copy.
class Inflater {
 public:
  explicit Inflater(IInflateSink& sink) : sink_(sink) {}
  bool Run(BitReader& in);

 private:
  static constexpr size_t kHistory = 32768;
  static constexpr size_t kSize = kHistory + 64 * 1024;
  static constexpr size_t kLongestMatch = 258;

  bool Stored(BitReader& in);
  bool Codes(BitReader& in, const Huffman& lengths, const Huffman& distances);
  bool Dynamic(BitReader& in);
  bool Flush();
  bool MakeRoom();

  IInflateSink& sink_;
  std::vector<BYTE> buffer_ = std::vector<BYTE>(kSize);
  size_t out_ = 0;      // where the next byte goes
  size_t flushed_ = 0;  // bytes before this went to the sink
};

bool Inflater::Flush() {
  if (out_ > flushed_ && !sink_.Take(buffer_.data() + flushed_, out_ - flushed_)) return false;
  flushed_ = out_;
  return true;
}

// Called when less than a longest match is free; the buffer then holds more than the history.
bool Inflater::MakeRoom() {
  if (!Flush()) return false;
  std::memmove(buffer_.data(), buffer_.data() + out_ - kHistory, kHistory);
  out_ = flushed_ = kHistory;
  return true;
}

bool Inflater::Stored(BitReader& in) {
  if (!in.ToByteBoundary() || in.Left() < 4) return false;
  const BYTE* p = in.Position();
  const size_t len = p[0] | (p[1] << 8), nlen = p[2] | (p[3] << 8);
  if (len != (~nlen & 0xFFFF)) return false;
  in.Skip(4);
  if (in.Left() < len) return false;
  size_t done = 0;
  while (done < len) {
    if (out_ == kSize && !MakeRoom()) return false;
    size_t part = kSize - out_;
    if (part > len - done) part = len - done;
    std::memcpy(buffer_.data() + out_, in.Position() + done, part);
    out_ += part;
    done += part;
  }
  in.Skip(len);
  return true;
}

bool Inflater::Codes(BitReader& in, const Huffman& lengths, const Huffman& distances) {
  static const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const BYTE kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                             33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static const BYTE kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                          6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  BYTE* const buffer = buffer_.data();
  for (;;) {
    if (kSize - out_ < kLongestMatch && !MakeRoom()) return false;
    in.Refill();
    const int symbol = Decode(in, lengths);
    if (symbol < 0 || in.Overrun()) return false;
    if (symbol < 256) {
      buffer[out_++] = static_cast<BYTE>(symbol);
      continue;
    }
    if (symbol == 256) return true;
    const int l = symbol - 257;
    if (l >= 29) return false;
    const size_t len = kLengthBase[l] + in.Peek(kLengthExtra[l]);
    in.Drop(kLengthExtra[l]);
    const int d = Decode(in, distances);
    if (d < 0 || d >= 30) return false;
    const size_t dist = kDistanceBase[d] + in.Peek(kDistanceExtra[d]);
    in.Drop(kDistanceExtra[d]);
    if (dist > out_ || in.Overrun()) return false;
    CopyMatch(buffer + out_, dist, len);
    out_ += len;
  }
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
    in.Refill();
    const int symbol = Decode(in, codeLengths);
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
      ok = Codes(in, Fixed().lengths, Fixed().distances);
    } else if (type == 2) {
      ok = Dynamic(in);
    }
    if (!ok || in.Overrun()) return false;
  }
  return Flush();
}

}  // namespace

bool Inflate(const BYTE* data, size_t size, IInflateSink& sink, size_t& used) {
  if (!data) return false;
  BitReader in(data, data + size);
  Inflater inflater(sink);
  if (!inflater.Run(in) || !in.ToByteBoundary()) return false;
  used = static_cast<size_t>(in.Position() - data);
  return true;
}

}  // namespace SOUI
