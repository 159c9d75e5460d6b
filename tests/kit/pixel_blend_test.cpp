// Rows of pixels blended at once give, pixel for pixel, what BlendPixel gives one at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/pixel_blend.h"

namespace {

// The same pixels on every run: a fixed linear congruential sequence.
class Pixels {
 public:
  explicit Pixels(uint32_t seed) : state_(seed) {}
  uint32_t Any() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_;
  }
  // Each channel at most the alpha, as the kit keeps its pixels.
  uint32_t Premultiplied() {
    const uint32_t p = Any();
    const uint32_t a = p >> 24;
    auto channel = [a](uint32_t c) { return a == 0 ? 0 : c % (a + 1); };
    return (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
  }

 private:
  uint32_t state_;
};

struct RowCase {
  const char* what;
  unsigned alpha;
  int count;
  bool premultiplied;  // false: channels above the alpha too, where the sums are clamped
};

class BlendRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(BlendRowTest, GivesThePixelsOfBlendPixel) {
  const RowCase& c = GetParam();
  Pixels pixels(c.alpha * 7919u + static_cast<uint32_t>(c.count));
  std::vector<uint32_t> source(static_cast<size_t>(c.count)), row(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    source[i] = c.premultiplied ? pixels.Premultiplied() : pixels.Any();
    row[i] = c.premultiplied ? pixels.Premultiplied() : pixels.Any();
  }
  // The shortcuts of BlendPixel: opaque and transparent pixels among the others.
  for (size_t i = 0; i < source.size(); i += 5) source[i] = i % 10 == 0 ? 0u : (source[i] | 0xFF000000u);
  std::vector<uint32_t> expected(row);
  for (size_t i = 0; i < row.size(); ++i) expected[i] = SOUI::BlendPixel(row[i], source[i], c.alpha);
  SOUI::BlendRow(row.data(), source.data(), c.count, c.alpha);
  for (size_t i = 0; i < row.size(); ++i) {
    ASSERT_EQ(row[i], expected[i]) << c.what << ": pixel " << i << " of source 0x" << std::hex << source[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BlendRowTest,
    testing::Values(RowCase{"opaque layer, whole window row", 255, 340, true},
                    RowCase{"opaque layer, rest of three", 255, 7, true},
                    RowCase{"one pixel", 255, 1, true},
                    RowCase{"half alpha", 128, 4099, true}, RowCase{"nearly opaque", 254, 1001, true},
                    RowCase{"nearly transparent", 1, 333, true},
                    RowCase{"channels above alpha", 255, 4096, false},
                    RowCase{"channels above alpha, scaled", 77, 4097, false}));

TEST(BlendRow, AlphaZeroLeavesTheRow) {
  std::vector<uint32_t> row{1, 2, 3, 4, 5}, source{0xFFFFFFFFu, 0xFF000000u, 7, 8, 9};
  const std::vector<uint32_t> before(row);
  SOUI::BlendRow(row.data(), source.data(), static_cast<int>(row.size()), 0);
  EXPECT_EQ(row, before);
}

}  // namespace
