/*
 * Changes a copy of an input by a few random edits, with each random choice drawn from one Rng, so
 * a seed fixes the result. CaseSeed turns suite seed and case number into the seed of that Rng;
 * Mutate then picks functions from kEdits, which share one signature and edit the buffer in place.
 * An edit that finds nothing to work on returns without a change. The order and number of draws
 * are part of the result: an added draw or a reordered table gives old case numbers new texts.
 */
#include "mutation.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace nivora {
namespace fuzz {
namespace {

// Values that sit on the edges parsers get wrong: signs, sizes, lengths.
const uint64_t kInterestingValues[] = {
    0,          1,          0x7F,       0x80,       0xFF,       0x100,      0x7FFF,
    0x8000,     0xFFFF,     0x10000,    0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x100000000ull,
    0x7FFFFFFFFFFFFFFFull,  0x8000000000000000ull,  0xFFFFFFFFFFFFFFFFull,  0xFFFFFFFE,
};

// Offsets, not iterators, so a range stays usable after the buffer has been resized. Length 0
// comes from empty data alone.
struct Range {
  size_t begin;
  size_t length;
};

Range RandomRange(const Bytes& data, Rng& rng) {
  if (data.empty()) return {0, 0};
  size_t begin = rng.Below(data.size());
  // Mostly short ranges, now and then up to 512 bytes, cut at the end of the data: with 100 bytes
  // and begin 90, the length is 1 to 10.
  size_t longest = std::min<size_t>(data.size() - begin, rng.Percent(80) ? 16 : 512);
  return {begin, 1 + rng.Below(longest)};
}

void FlipBit(Bytes& data, const MutationSources&, Rng& rng) {
  if (data.empty()) return;
  // The right side of an assignment is evaluated first since C++17, so the bit is drawn before the
  // position on every compiler.
  data[rng.Below(data.size())] ^= static_cast<char>(1u << rng.Below(8));
}

void SetRandomByte(Bytes& data, const MutationSources&, Rng& rng) {
  if (data.empty()) return;
  data[rng.Below(data.size())] = static_cast<char>(rng.Next());
}

// An interesting value of 1, 2, 4 or 8 bytes, little- or big-endian, over the data.
void WriteInterestingValue(Bytes& data, const MutationSources&, Rng& rng) {
  static const size_t kWidths[] = {1, 2, 4, 8};
  size_t width = kWidths[rng.Below(4)];
  if (data.size() < width) return;
  uint64_t value = kInterestingValues[rng.Below(std::size(kInterestingValues))];
  // Unsigned two's complement: 1 becomes 0xFFFFFFFFFFFFFFFF, and 0 stays 0.
  if (rng.Percent(30)) value = ~value + 1;  // the negative of it
  size_t at = rng.Below(data.size() - width + 1);
  bool bigEndian = rng.Percent(30);
  for (size_t i = 0; i < width; ++i) {
    // Value 0x80000000 at width 4 is written as 80 00 00 00 big-endian and 00 00 00 80
    // little-endian. A value wider than the width loses its high bytes: 0x100 at width 1 writes 0.
    size_t shift = 8 * (bigEndian ? width - 1 - i : i);
    data[at + i] = static_cast<char>((value >> shift) & 0xFF);
  }
}

// A small change of a byte that is probably a count or a length.
void NudgeByte(Bytes& data, const MutationSources&, Rng& rng) {
  if (data.empty()) return;
  char& byte = data[rng.Below(data.size())];
  int delta = 1 + static_cast<int>(rng.Below(16));
  byte = static_cast<char>(rng.Percent(50) ? byte + delta : byte - delta);
}

void DeleteRange(Bytes& data, const MutationSources&, Rng& rng) {
  Range range = RandomRange(data, rng);
  data.erase(data.begin() + range.begin, data.begin() + range.begin + range.length);
}

void RepeatRange(Bytes& data, const MutationSources&, Rng& rng) {
  Range range = RandomRange(data, rng);
  if (range.length == 0) return;
  // A copy, because inserting a vector's own elements into itself is not allowed.
  Bytes copy(data.begin() + range.begin, data.begin() + range.begin + range.length);
  size_t times = 1 + rng.Below(rng.Percent(90) ? 3 : 64);
  size_t at = rng.Below(data.size() + 1);
  // The position is rebuilt from the index each time, as an insert can invalidate iterators.
  for (size_t i = 0; i < times; ++i) data.insert(data.begin() + at, copy.begin(), copy.end());
}

void InsertRandomBytes(Bytes& data, const MutationSources&, Rng& rng) {
  size_t count = 1 + rng.Below(rng.Percent(90) ? 8 : 256);
  Bytes bytes(count);
  bool same = rng.Percent(40);
  char fill = static_cast<char>(rng.Next());
  for (char& b : bytes) b = same ? fill : static_cast<char>(rng.Next());
  data.insert(data.begin() + rng.Below(data.size() + 1), bytes.begin(), bytes.end());
}

void SwapRanges(Bytes& data, const MutationSources&, Rng& rng) {
  Range a = RandomRange(data, rng);
  Range b = RandomRange(data, rng);
  size_t length = std::min(a.length, b.length);
  // swap_ranges needs separate ranges. With length 4, begins 2 and 5 overlap (6 > 5 and 9 > 2),
  // while 2 and 6 just touch and are swapped.
  if (a.begin + length > b.begin && b.begin + length > a.begin) return;  // overlapping
  std::swap_ranges(data.begin() + a.begin, data.begin() + a.begin + length, data.begin() + b.begin);
}

void InsertToken(Bytes& data, const MutationSources& sources, Rng& rng) {
  if (sources.tokens.empty()) return;
  const std::string& token = sources.tokens[rng.Below(sources.tokens.size())];
  data.insert(data.begin() + rng.Below(data.size() + 1), token.begin(), token.end());
}

void OverwriteWithToken(Bytes& data, const MutationSources& sources, Rng& rng) {
  if (sources.tokens.empty() || data.empty()) return;
  const std::string& token = sources.tokens[rng.Below(sources.tokens.size())];
  Range range = RandomRange(data, rng);
  // The token need not be as long as the range it replaces, so the data may grow or shrink.
  data.erase(data.begin() + range.begin, data.begin() + range.begin + range.length);
  data.insert(data.begin() + range.begin, token.begin(), token.end());
}

// The text between a pair of double quotes becomes one of the quoted values: reaches
// what a parser does with the value, past the syntax that byte edits mostly break.
void ReplaceQuotedValue(Bytes& data, const MutationSources& sources, Rng& rng) {
  if (sources.quotedValues.empty() || data.empty()) return;
  // The search starts anywhere, so the quote found may be a closing one; then the text between two
  // strings is replaced instead.
  auto open = std::find(data.begin() + rng.Below(data.size()), data.end(), '"');
  if (open == data.end()) return;
  auto close = std::find(open + 1, data.end(), '"');
  if (close == data.end()) return;
  const std::string& value = sources.quotedValues[rng.Below(sources.quotedValues.size())];
  // Taken before the erase, which invalidates open and close.
  size_t at = static_cast<size_t>(open - data.begin()) + 1;
  data.erase(open + 1, close);
  data.insert(data.begin() + at, value.begin(), value.end());
}

// Head of this input, tail of another: keeps both structures half intact.
void SpliceDonor(Bytes& data, const MutationSources& sources, Rng& rng) {
  if (sources.donors.empty()) return;
  const Bytes& donor = sources.donors[rng.Below(sources.donors.size())];
  if (donor.empty()) return;
  size_t cut = rng.Below(data.size() + 1);
  size_t from = rng.Below(donor.size());
  data.resize(cut);
  data.insert(data.end(), donor.begin() + from, donor.end());
}

void Truncate(Bytes& data, const MutationSources&, Rng& rng) {
  // The result is at least one byte shorter and may be empty.
  if (!data.empty()) data.resize(rng.Below(data.size()));
}

using Edit = void (*)(Bytes&, const MutationSources&, Rng&);

// Weighted by repetition: byte-level edits dominate, structure-breaking ones are rarer.
const Edit kEdits[] = {
    FlipBit,     FlipBit,         SetRandomByte, WriteInterestingValue, WriteInterestingValue,
    NudgeByte,   NudgeByte,       DeleteRange,   RepeatRange,           InsertRandomBytes,
    SwapRanges,  InsertToken,     InsertToken,   OverwriteWithToken,    OverwriteWithToken,
    SpliceDonor, Truncate,       ReplaceQuotedValue, ReplaceQuotedValue,
};

}  // namespace

uint64_t Rng::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The remainder is taken in 64 bits before narrowing, so 32-bit and 64-bit builds draw the same
// number. With n 0 no draw is used up.
size_t Rng::Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }

uint64_t CaseSeed(uint64_t suiteSeed, uint64_t caseNumber) {
  // Multiplying by an odd constant maps distinct case numbers to distinct states, so neighbouring
  // cases start far apart.
  Rng rng(suiteSeed ^ (caseNumber * 0xD1B54A32D192ED03ull));
  return rng.Next();
}

Bytes Mutate(const Bytes& input, const MutationSources& sources, Rng& rng, size_t maxSize) {
  Bytes data = input;
  size_t edits = 1 + rng.Below(rng.Percent(70) ? 2 : 6);
  for (size_t i = 0; i < edits; ++i) {
    kEdits[rng.Below(std::size(kEdits))](data, sources, rng);
    // Checked after each edit, so repeated growth can't pile up. As at least one edit runs, an
    // input already over the limit is cut too.
    if (data.size() > maxSize) data.resize(maxSize);
  }
  return data;
}

Bytes BytesOfText(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace fuzz
}  // namespace nivora
