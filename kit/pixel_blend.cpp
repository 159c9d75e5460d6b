/*
 * Draws premultiplied 32-bit pixels into a surface in memory: flat fills, stretched or tiled
 * pictures and single rows, plus conversions between straight and premultiplied colour. The
 * rectangle operations first cut the destination down to what the clip and the surface allow;
 * where there is a source, its positions are still worked out from the uncut rectangle, so a
 * partial repaint gives the same pixels as a full one. Pixels are combined by BlendPixel or, for
 * whole rows on x86, by an SSE2 loop that has to give identical results.
 */
#include "kit/pixel_blend.h"

#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace SOUI {
namespace {

void BlendRowEach(uint32_t* out, const uint32_t* src, int count, unsigned alpha) {
  for (int x = 0; x < count; ++x) out[x] = BlendPixel(out[x], src[x], alpha);
}

#if defined(__i386__) || defined(__x86_64__)
// Div255 of eight 16-bit products at once; exact as long as each is at most 255 * 255.
__attribute__((target("sse2"))) inline __m128i Div255x8(__m128i x) {
  // The sums stay within 16 bits: 255 * 255 + 128 is 65153, and adding its high byte, 254, gives
  // 65407, whose high byte is the expected 255.
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Two pixels widened to 16 bits a channel, over two others: the arithmetic of BlendPixel without
// its shortcuts, which give the same pixels (alpha 255 leaves the source, a transparent source
// leaves the destination, Div255(255 * d) is d), the sums clamped to 255 by the pack as there.
__attribute__((target("sse2"))) inline __m128i Over16(__m128i dst, __m128i src) {
  // The two shuffles copy each pixel's alpha, the last of its four lanes, over all four, so every
  // channel is weighted by its own pixel's alpha.
  __m128i alpha = _mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3));
  alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
  return _mm_add_epi16(src, Div255x8(_mm_mullo_epi16(dst, inverse)));
}

// Loads and stores are unaligned because a row may start at any pixel. The 0 to 3 pixels left over
// go through BlendRowEach: of 10 pixels, two rounds do 8 and it does the last 2.
__attribute__((target("sse2"))) void BlendRowSse2(uint32_t* out, const uint32_t* src, int count, unsigned alpha) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i scale = _mm_set1_epi16(static_cast<short>(alpha));
  int x = 0;
  for (; x + 4 <= count; x += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    __m128i sLow = _mm_unpacklo_epi8(s, zero);
    __m128i sHigh = _mm_unpackhi_epi8(s, zero);
    if (alpha < 255) {  // ScalePixel
      sLow = Div255x8(_mm_mullo_epi16(sLow, scale));
      sHigh = Div255x8(_mm_mullo_epi16(sHigh, scale));
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
    const __m128i low = Over16(_mm_unpacklo_epi8(d, zero), sLow);
    const __m128i high = Over16(_mm_unpackhi_epi8(d, zero), sHigh);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
  }
  BlendRowEach(out + x, src + x, count - x, alpha);
}

// A build that assumes SSE2 answers at compile time; otherwise Windows is asked once and the
// answer kept, as BlendRow needs it for every row.
bool HasSse2() {
#if defined(__SSE2__)
  return true;
#else
  static const bool present = IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE;
  return present;
#endif
}
#endif

// Source coordinate and weight (0..256 of the next pixel) for each destination pixel.
struct Sample {
  // Both are coordinates in the whole source, not in src; next repeats first at the far edge, so
  // reading it never leaves src.
  int first;
  int next;
  uint32_t weight;
};

// Gives one sample for each destination pixel in [from, to), the visible part, placed by its
// distance from destStart so that clipping does not shift the picture. destLen must not be zero.
std::vector<Sample> SampleAxis(int destStart, int destLen, int from, int to, int srcStart, int srcLen, bool smooth) {
  std::vector<Sample> samples;
  samples.reserve(static_cast<size_t>(to - from));
  for (int d = from; d < to; ++d) {
    int i = d - destStart;
    Sample s{};
    if (srcLen == destLen) {
      s.first = s.next = srcStart + i;
    } else if (!smooth) {
      // Working with 2i + 1 over twice the length keeps the half-pixel centre in whole numbers: 2
      // pixels stretched to 4 give 0, 0, 1, 1.
      s.first = s.next = srcStart + static_cast<int>((2LL * i + 1) * srcLen / (2LL * destLen));
    } else {
      // Centre of destination pixel i in source coordinates, in 1/256 pixel.
      long long pos = ((2LL * i + 1) * srcLen * 256) / (2LL * destLen) - 128;
      // Centres beyond the outermost source centres are held to them. Stretching 2 pixels to 4
      // gives positions -64, 64, 192 and 320, held to 0..256: pixel 0 alone, pixels 0 and 1 with
      // weights 64 and 192, then pixel 1 alone.
      if (pos < 0) pos = 0;
      long long maxPos = (srcLen - 1) * 256LL;
      if (pos > maxPos) pos = maxPos;
      s.first = srcStart + static_cast<int>(pos >> 8);
      s.weight = static_cast<uint32_t>(pos & 0xFF);
      s.next = s.first + 1 < srcStart + srcLen ? s.first + 1 : s.first;
    }
    samples.push_back(s);
  }
  return samples;
}

// Two channels share each multiplication, 16 bits apart. The weights add up to 256, so a channel
// reaches at most 255 * 256 = 65280 and cannot carry into its neighbour. Results round down: 0 and
// 255 with weight 64 give 63.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
  if (w == 0 || a == b) return a;
  uint32_t inv = 256 - w;
  uint32_t rb = ((a & 0x00FF00FF) * inv + (b & 0x00FF00FF) * w) >> 8;
  uint32_t ag = (((a >> 8) & 0x00FF00FF) * inv + ((b >> 8) & 0x00FF00FF) * w) >> 8;
  return (rb & 0x00FF00FF) | ((ag & 0x00FF00FF) << 8);
}

// The part of dest inside the surface clip; false when empty.
bool VisiblePart(const PixelSurface& surface, const CRect& dest, CRect& out) {
  out = dest;
  out.IntersectRect(surface.clip);
  // Cut to the surface as well as the clip, because the callers index bits with no check of their
  // own.
  out.IntersectRect(CRect(0, 0, surface.width, surface.height));
  return !out.IsRectEmpty();
}

// A rectangle partly outside the source is refused whole, not trimmed. Refusing empty ones also
// keeps the divisors of BlitTile's remainders from being zero.
bool ValidSource(const PixelSource& source, const CRect& src) {
  return source.bits && !src.IsRectEmpty() && src.left >= 0 && src.top >= 0 && src.right <= source.width &&
         src.bottom <= source.height;
}

}  // namespace

// Red moves from the low byte of a COLORREF to bits 16 to 23 of the pixel: full red with alpha 128
// becomes 0x80800000.
uint32_t PremultiplyColor(COLORREF rgba) {
  uint32_t a = GetAValue(rgba);
  return (a << 24) | (Div255(GetRValue(rgba) * a) << 16) | (Div255(GetGValue(rgba) * a) << 8) |
         Div255(GetBValue(rgba) * a);
}

// Adding a / 2 rounds to nearest: a channel of 64 under alpha 128 gives (16320 + 64) / 128 = 128.
// A channel larger than its alpha would pass 255 and is clamped. With alpha 0 the colour is lost,
// and the early return avoids dividing by zero.
uint32_t UnpremultiplyPixel(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 0) return 0;
  if (a == 255) return p;
  auto channel = [a](uint32_t c) {
    uint32_t v = (c * 255 + a / 2) / a;
    return v > 255 ? 255u : v;
  };
  return (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
}

uint32_t PremultiplyPixel(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  return (a << 24) | (Div255(((p >> 16) & 0xFF) * a) << 16) | (Div255(((p >> 8) & 0xFF) * a) << 8) |
         Div255((p & 0xFF) * a);
}

void BlendRow(uint32_t* out, const uint32_t* src, int count, unsigned alpha) {
  if (alpha == 0 || count <= 0) return;
#if defined(__i386__) || defined(__x86_64__)
  if (HasSse2()) {
    BlendRowSse2(out, src, count, alpha);
    return;
  }
#endif
  BlendRowEach(out, src, count, alpha);
}

void FillBlend(const PixelSurface& surface, const CRect& rc, uint32_t premultiplied) {
  CRect area;
  if ((premultiplied >> 24) == 0 || !VisiblePart(surface, rc, area)) return;
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* row = surface.bits + y * surface.width;
    for (int x = area.left; x < area.right; ++x) row[x] = BlendPixel(row[x], premultiplied, 255);
  }
}

void BlitStretch(const PixelSurface& surface, const CRect& dest, const PixelSource& source, const CRect& src,
                 unsigned alpha, bool smooth) {
  CRect area;
  if (alpha == 0 || dest.IsRectEmpty() || !ValidSource(source, src) || !VisiblePart(surface, dest, area)) return;
  if (dest.Size() == src.Size()) {  // copied exactly: each row a run of the source's
    for (int y = area.top; y < area.bottom; ++y) {
      // Starts as far into src as clipping cut into dest: with dest.left -10 and area.left 0, ten
      // source pixels are skipped.
      const uint32_t* row = source.bits + (src.top + y - dest.top) * source.width + src.left + (area.left - dest.left);
      BlendRow(surface.bits + y * surface.width + area.left, row, area.Width(), alpha);
    }
    return;
  }
  // Every row uses the same columns, so each axis is sampled once, before the loops.
  std::vector<Sample> xs = SampleAxis(dest.left, dest.Width(), area.left, area.right, src.left, src.Width(), smooth);
  std::vector<Sample> ys = SampleAxis(dest.top, dest.Height(), area.top, area.bottom, src.top, src.Height(), smooth);
  for (int y = area.top; y < area.bottom; ++y) {
    const Sample& sy = ys[static_cast<size_t>(y - area.top)];
    const uint32_t* row0 = source.bits + sy.first * source.width;
    const uint32_t* row1 = source.bits + sy.next * source.width;
    uint32_t* out = surface.bits + y * surface.width;
    for (int x = area.left; x < area.right; ++x) {
      const Sample& sx = xs[static_cast<size_t>(x - area.left)];
      uint32_t top = Mix(row0[sx.first], row0[sx.next], sx.weight);
      // The lower row counts only when there is a vertical weight; without one a single horizontal
      // mix is enough.
      uint32_t p = sy.weight ? Mix(top, Mix(row1[sx.first], row1[sx.next], sx.weight), sy.weight) : top;
      out[x] = BlendPixel(out[x], p, alpha);
    }
  }
}

void BlitTile(const PixelSurface& surface, const CRect& dest, const PixelSource& source, const CRect& src,
              unsigned alpha) {
  CRect area;
  if (alpha == 0 || !ValidSource(source, src) || !VisiblePart(surface, dest, area)) return;
  for (int y = area.top; y < area.bottom; ++y) {
    // The area lies inside dest, so the remainder is never negative. With src 8 pixels high, a row
    // 20 below dest.top reads row 4 of src.
    const uint32_t* row = source.bits + (src.top + (y - dest.top) % src.Height()) * source.width;
    uint32_t* out = surface.bits + y * surface.width;
    for (int x = area.left; x < area.right; ++x) {
      out[x] = BlendPixel(out[x], row[src.left + (x - dest.left) % src.Width()], alpha);
    }
  }
}

}  // namespace SOUI
