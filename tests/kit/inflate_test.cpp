// The kit's deflate decoder against streams written here block by block, as an encoder would:
// stored, fixed and dynamic blocks, matches of every length and distance, overlapping and
// across blocks and the decoder's own buffer, and damaged streams, which it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "kit/inflate.h"

namespace {

using Bytes = std::vector<BYTE>;

// A literal byte, or a match of `length` bytes from `distance` back.
struct Token {
  // Zero or more marks a literal, -1 a match; the other two fields count only for a match. Every
  // reader of a token tests this sign first.
  int literal;
  int length;
  int distance;
};
Token Lit(int byte) { return {byte, 0, 0}; }
Token Match(int length, int distance) { return {-1, length, distance}; }

// Least match length of each length code. The index plus 257 is the symbol in the stream, so index
// 0 is symbol 257. Length 258 has an entry of its own with no extra bits.
const int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
// Extra bits after each length symbol, holding the length less its base. Length 20 takes index 12:
// symbol 269, then 20 - 19 = 1 in 2 bits.
const int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Least distance of each distance code; here the index is the symbol itself. Distance 1000 takes
// index 19, then 1000 - 769 = 231 in 8 bits.
const int kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                               193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code length code's own lengths are sent. Those at the end are often zero
// and can then be dropped, which Header does.
const int kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

int LengthCode(int length) {
  EXPECT_TRUE(length >= 3 && length <= 258) << length;
  // Scans down from the top for the greatest base not above the length, so 258 gets entry 28
  // rather than 27 with 31 as its extra value. The scan ends only at such a base, hence the lower
  // bound of 3.
  int i = 28;
  while (kLengthBase[i] > length) --i;
  return i;
}
int DistanceCode(int distance) {
  EXPECT_TRUE(distance >= 1 && distance <= 32768) << distance;
  // The same downward scan: 1000 passes over 1025 and stops at 769, index 19. A distance of at
  // least 1 is needed for it to stop.
  int i = 29;
  while (kDistanceBase[i] > distance) --i;
  return i;
}

// Canonical codes from code lengths.
std::vector<uint32_t> CodesFor(const std::vector<int>& lengths) {
  int count[16] = {};
  for (int l : lengths) ++count[l];
  // Length 0 means a symbol without a code; counted in, those symbols would push up the first code
  // of every length.
  count[0] = 0;
  uint32_t next[16] = {};
  // The first code of a length follows the last one of the length before, with a bit appended.
  // Lengths 2, 1, 3, 3 give first codes 0, 2 and 6 for lengths 1 to 3, and so the codes 10, 0, 110
  // and 111.
  for (int len = 1; len < 16; ++len) next[len] = (next[len - 1] + count[len - 1]) << 1;
  std::vector<uint32_t> codes(lengths.size());
  for (size_t s = 0; s < lengths.size(); ++s) {
    // Symbols of equal length take consecutive codes in symbol order, which lets a decoder rebuild
    // the codes from the lengths alone. Unused symbols keep code 0 with length 0.
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
  }
  return codes;
}

// Code lengths of a Huffman tree of the frequencies; a single symbol used gets one bit.
std::vector<int> HuffmanLengths(const std::vector<int>& frequencies) {
  struct Node {
    long long weight;
    int index;
  };
  // The priority queue puts its greatest element on top, so comparing by "heavier" brings out the
  // lightest node first.
  auto heavier = [](const Node& a, const Node& b) { return a.weight > b.weight; };
  std::priority_queue<Node, std::vector<Node>, decltype(heavier)> queue(heavier);
  // Parent of each node, -1 for a root. The first entries are the symbols by number, used or not;
  // joined nodes are appended behind them, so a symbol's index is also its node index.
  std::vector<int> parent;
  for (size_t s = 0; s < frequencies.size(); ++s) {
    parent.push_back(-1);
    if (frequencies[s] > 0) queue.push({frequencies[s], static_cast<int>(s)});
  }
  std::vector<int> lengths(frequencies.size(), 0);
  // A lone symbol is its own root and would come out with depth 0, a code of no bits.
  if (queue.size() == 1) {
    lengths[static_cast<size_t>(queue.top().index)] = 1;
    return lengths;
  }
  // Joins the two lightest nodes until one root is left. Weights 1, 1, 2, 4 join to 2, 4 and 8 and
  // give depths 3, 3, 2, 1. With no symbol in use the loop never runs and every length stays 0.
  while (queue.size() > 1) {
    const Node a = queue.top();
    queue.pop();
    const Node b = queue.top();
    queue.pop();
    parent.push_back(-1);
    const int joined = static_cast<int>(parent.size()) - 1;
    parent[static_cast<size_t>(a.index)] = parent[static_cast<size_t>(b.index)] = joined;
    queue.push({a.weight + b.weight, joined});
  }
  for (size_t s = 0; s < frequencies.size(); ++s) {
    if (frequencies[s] == 0) continue;
    // The code length is the number of steps from the leaf up to the root.
    for (int at = static_cast<int>(s); parent[static_cast<size_t>(at)] >= 0; at = parent[static_cast<size_t>(at)]) {
      ++lengths[s];
    }
  }
  return lengths;
}

// Huffman code lengths for the frequencies (every symbol used gets a code), no longer than the
// limit: when the tree grows too deep the frequencies are flattened and it is built again.
std::vector<int> LengthsFor(std::vector<int> frequencies, int limit) {
  for (;;) {
    std::vector<int> lengths = HuffmanLengths(frequencies);
    if (*std::max_element(lengths.begin(), lengths.end()) <= limit) return lengths;
    // Halving rounds up, so a symbol in use never drops to 0 and loses its code: 9 becomes 5, 1
    // stays 1. Repeated, this evens out the weights until the tree is nearly balanced, at most 9
    // deep for 286 symbols and 5 for 19, so the loop ends for the limits of 15 and 7 used here.
    for (int& f : frequencies) f = f > 0 ? (f + 1) / 2 : 0;
  }
}

// Writes a deflate stream block by block, least significant bit first, Huffman codes from their
// most significant bit, as the format lays them out.
class DeflateWriter {
 public:
  void Stored(const Bytes& data, bool last) {
    Bits(last ? 1 : 0, 1);
    Bits(0, 2);
    // The length field begins at a byte boundary; the bits skipped stay zero.
    ToByte();
    const uint32_t len = static_cast<uint32_t>(data.size());
    // The field has 16 bits, so a block holds at most 65535 bytes and the caller must split
    // anything larger.
    Bits(len, 16);
    Bits(~len & 0xFFFF, 16);
    // The 32 bits above end on a byte boundary, so whole bytes can be appended directly and the
    // next Bits call opens a new byte.
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }

  void Fixed(const std::vector<Token>& tokens, bool last) {
    std::vector<int> literal(288), distance(30, 5);
    // The lengths cover 288 symbols although no token yields 286 or 287: those two still take up
    // 8-bit codes. Without them the 9-bit codes would begin at (48 + 150) * 2 = 396 instead of (48
    // + 152) * 2 = 400.
    for (int s = 0; s < 288; ++s) literal[static_cast<size_t>(s)] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    Bits(last ? 1 : 0, 1);
    Bits(1, 2);
    Tokens(tokens, literal, distance);
  }

  // Code lengths from the tokens' frequencies unless given.
  void Dynamic(const std::vector<Token>& tokens, bool last, std::vector<int> literal = {},
               std::vector<int> distance = {}) {
    // Given lengths are used unchanged, even when they form no valid code, which is how the
    // damaged cases use them. The distance lengths must then be given too.
    if (literal.empty()) {
      std::vector<int> literalUse(286, 0), distanceUse(30, 0);
      for (const Token& t : tokens) {
        if (t.literal >= 0) {
          ++literalUse[static_cast<size_t>(t.literal)];
        } else {
          ++literalUse[static_cast<size_t>(257 + LengthCode(t.length))];
          ++distanceUse[static_cast<size_t>(DistanceCode(t.distance))];
        }
      }
      // Tokens ends each block with symbol 256, which is not among the tokens, so it has to be
      // counted here to get a code.
      literalUse[256] = 1;
      literal = LengthsFor(literalUse, 15);
      // A block without matches gets 30 distance lengths of 0, and the header still sends them.
      distance = LengthsFor(distanceUse, 15);
    }
    DynamicHeader(literal, distance, last);
    Tokens(tokens, literal, distance);
  }

  // The block header and both codes' lengths, run-length coded with symbols 16, 17 and 18.
  void DynamicHeader(const std::vector<int>& literal, const std::vector<int>& distance, bool last) {
    // Public on its own so that a test can follow a header with symbol bits that Tokens would not
    // write.
    Bits(last ? 1 : 0, 1);
    Bits(2, 2);
    Header(literal, distance);
  }

  // Raw bits, for damaged streams.
  void Bits(uint32_t value, int n) {
    // Each bit goes to the lowest free place of the last byte. Bits(1, 1) and then Bits(2, 2) put
    // down 1, 0, 1, which makes the byte 5.
    for (int i = 0; i < n; ++i) {
      // A byte is added only when a bit needs it, so a stream that ends on a boundary has no empty
      // byte behind it.
      if (bit_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1u) bytes_.back() |= static_cast<BYTE>(1u << bit_);
      bit_ = (bit_ + 1) & 7;
    }
  }
  void Code(uint32_t code, int length) {
    // Huffman codes go out from the top bit, the reverse of numbers: code 6 of 3 bits is written
    // 1, 1, 0 and fills the low bits of a byte as 3. A length of 0 writes nothing.
    for (int i = length - 1; i >= 0; --i) Bits((code >> i) & 1u, 1);
  }
  // Drops the rest of the current byte, which is already zero; on a boundary it changes nothing.
  void ToByte() { bit_ = 0; }
  const Bytes& Stream() const { return bytes_; }

 private:
  void Header(const std::vector<int>& literal, const std::vector<int>& distance) {
    // Both sets of lengths form one sequence, so a run may cross from the literal lengths into the
    // distance lengths.
    std::vector<int> all(literal);
    all.insert(all.end(), distance.begin(), distance.end());
    struct Run {
      int symbol;
      int extra;
      int extraBits;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < all.size();) {
      size_t same = 1;
      while (i + same < all.size() && all[i + same] == all[i]) ++same;
      // Long zero runs come first, as one symbol 18 covers 11 to 138 of them. 300 zeros become
      // 138, 138 and 24, with extra values 127, 127 and 13.
      if (all[i] == 0 && same >= 11) {
        const int n = static_cast<int>(std::min<size_t>(same, 138));
        runs.push_back({18, n - 11, 7});
        i += static_cast<size_t>(n);
      } else if (all[i] == 0 && same >= 3) {
        const int n = static_cast<int>(std::min<size_t>(same, 10));
        runs.push_back({17, n - 3, 3});
        i += static_cast<size_t>(n);
      } else if (i > 0 && all[i] == all[i - 1] && same >= 3) {
        // Symbol 16 repeats the length before it 3 to 6 times, so a run's first value has to go
        // out plainly. Eight lengths of 5 become a plain 5, a repeat of 6 and another plain 5.
        const int n = static_cast<int>(std::min<size_t>(same, 6));
        runs.push_back({16, n - 3, 2});
        i += static_cast<size_t>(n);
      } else {
        // A plain length is its own symbol, 0 to 15, without extra bits. Runs too short for a
        // repeat symbol come here as well.
        runs.push_back({all[i], 0, 0});
        ++i;
      }
    }
    std::vector<int> use(19, 0);
    for (const Run& r : runs) ++use[static_cast<size_t>(r.symbol)];
    // The run symbols get a Huffman code of their own. Its lengths are sent in 3 bits each, hence
    // the limit of 7.
    const std::vector<int> lengths = LengthsFor(use, 7);
    const std::vector<uint32_t> codes = CodesFor(lengths);
    int ncode = 19;
    while (ncode > 4 && lengths[static_cast<size_t>(kCodeLengthOrder[ncode - 1])] == 0) --ncode;
    // Counts are sent less their least value: 257 literal lengths, 1 distance length and 4 code
    // length lengths. 286 literal lengths go out as 29. Fewer than 257 would wrap around.
    Bits(static_cast<uint32_t>(literal.size() - 257), 5);
    Bits(static_cast<uint32_t>(distance.size() - 1), 5);
    Bits(static_cast<uint32_t>(ncode - 4), 4);
    for (int i = 0; i < ncode; ++i) Bits(static_cast<uint32_t>(lengths[static_cast<size_t>(kCodeLengthOrder[i])]), 3);
    for (const Run& r : runs) {
      Code(codes[static_cast<size_t>(r.symbol)], lengths[static_cast<size_t>(r.symbol)]);
      Bits(static_cast<uint32_t>(r.extra), r.extraBits);
    }
  }

  void Tokens(const std::vector<Token>& tokens, const std::vector<int>& literal, const std::vector<int>& distance) {
    // The codes are derived from the same lengths the header sent, so writer and decoder agree
    // without the codes ever being in the stream.
    const std::vector<uint32_t> lc = CodesFor(literal), dc = CodesFor(distance);
    auto symbol = [&](int s) { Code(lc[static_cast<size_t>(s)], literal[static_cast<size_t>(s)]); };
    for (const Token& t : tokens) {
      if (t.literal >= 0) {
        symbol(t.literal);
        continue;
      }
      const int l = LengthCode(t.length), d = DistanceCode(t.distance);
      symbol(257 + l);
      // The order is fixed: length symbol, its extra bits, distance symbol, its extra bits.
      // Match(20, 1000) writes symbol 269, 1 in 2 bits, symbol 19 and 231 in 8 bits.
      Bits(static_cast<uint32_t>(t.length - kLengthBase[l]), kLengthExtra[l]);
      Code(dc[static_cast<size_t>(d)], distance[static_cast<size_t>(d)]);
      Bits(static_cast<uint32_t>(t.distance - kDistanceBase[d]), kDistanceExtra[d]);
    }
    // Symbol 256 closes the block. Where the given lengths leave it at 0, no bits are written and
    // the block has no end.
    symbol(256);
  }

  Bytes bytes_;
  int bit_ = 0;  // next bit in the last byte; 0: a new byte
};

// What the tokens mean, worked out byte by byte: the expected output.
void Expand(const std::vector<Token>& tokens, Bytes& out) {
  for (const Token& t : tokens) {
    if (t.literal >= 0) {
      out.push_back(static_cast<BYTE>(t.literal));
      continue;
    }
    // The source position moves along with the output, so a match longer than its distance reads
    // bytes it has just written: after "ab", Match(5, 2) adds "ababa". The output of earlier
    // blocks must still be in out, because distances reach back into it.
    for (int i = 0; i < t.length; ++i) out.push_back(out[out.size() - static_cast<size_t>(t.distance)]);
  }
}

// Gathers the decoder's output and counts its pieces, and can refuse one to test that decoding
// stops. Empty pieces are reported as failures.
struct Collector : SOUI::IInflateSink {
  Bytes out;
  size_t pieces = 0;
  size_t refuseAfter = SIZE_MAX;  // pieces taken before the sink says no
  bool Take(const BYTE* p, size_t n) override {
    EXPECT_GT(n, 0u);
    // The refused piece is neither counted nor kept, so pieces still equals refuseAfter
    // afterwards.
    if (pieces == refuseAfter) return false;
    ++pieces;
    out.insert(out.end(), p, p + n);
    return true;
  }
};

// Replaces out with what the sink received, which after a failure may be the part decoded up to
// then.
bool InflateAll(const Bytes& stream, Bytes& out, size_t& used) {
  Collector sink;
  const bool ok = SOUI::Inflate(stream.data(), stream.size(), sink, used);
  out = std::move(sink.out);
  return ok;
}

Bytes Random(size_t n, uint32_t seed) {
  Bytes b(n);
  for (BYTE& v : b) {
    // A linear congruential generator modulo 2^32: the same seed gives the same bytes on each run,
    // so a failure can be repeated. The top byte is taken because the low bits of such a generator
    // repeat after short periods.
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<BYTE>(seed >> 24);
  }
  return b;
}

std::vector<Token> Literals(const Bytes& bytes) {
  std::vector<Token> t;
  for (BYTE b : bytes) t.push_back(Lit(b));
  return t;
}

std::vector<Token> Concat(std::vector<Token> a, const std::vector<Token>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Frequencies that make a code as deep as the format allows: each letter as frequent as all the
// rarer symbols together.
std::vector<Token> DeepCodeTokens() {
  std::vector<Token> t;
  std::vector<int> use(286, 0);
  use[256] = 1;
  for (int s = 0; s < 15; ++s) {  // with the end of block, 16 symbols: codes of 1 to 15 bits
    // The weights are 1 for the end of block and 1, 2, 4 up to 16384 for the letters. Each join
    // equals the next letter's weight, so the tree is a chain: 'o' gets 1 bit, 'a' and the end of
    // block 15. The token list holds 32767 literals.
    use[static_cast<size_t>('a' + s)] = 1 << s;
    for (int k = 0; k < 1 << s; ++k) t.push_back(Lit('a' + s));
  }
  // Built from the same counts that Dynamic takes from these tokens. A depth of exactly 15 is
  // within its limit, so the frequencies are not flattened there.
  const std::vector<int> lengths = HuffmanLengths(use);
  EXPECT_EQ(*std::max_element(lengths.begin(), lengths.end()), 15) << "codes beyond one table look-up";
  return t;
}

struct Block {
  enum Kind { kStored, kFixed, kDynamic } kind;
  std::vector<Token> tokens;  // stored blocks: literals only
};

struct StreamCase {
  const char* name;
  std::vector<Block> blocks;
};

Bytes Write(const std::vector<Block>& blocks, Bytes* expected) {
  DeflateWriter w;
  for (size_t i = 0; i < blocks.size(); ++i) {
    // Only the final block carries the last-block flag; a list without blocks gives an empty
    // stream.
    const bool last = i + 1 == blocks.size();
    const Block& b = blocks[i];
    if (b.kind == Block::kStored) {
      Bytes data;
      // A match would lose its meaning here, its literal of -1 becoming the byte 255.
      for (const Token& t : b.tokens) data.push_back(static_cast<BYTE>(t.literal));
      w.Stored(data, last);
    } else if (b.kind == Block::kFixed) {
      w.Fixed(b.tokens, last);
    } else {
      w.Dynamic(b.tokens, last);
    }
    // Expanding every block into the same buffer gives matches the history of all blocks before,
    // as the decoder has it.
    if (expected) Expand(b.tokens, *expected);
  }
  return w.Stream();
}

std::vector<StreamCase> StreamCases() {
  const Bytes text = Random(1000, 7);
  const Bytes big = Random(40000, 11);
  std::vector<Token> everyLength;  // after 300 literals, every length at several distances
  // The distances stay between 1 and 300, so even the first match finds its source in the 300
  // literals put before it.
  for (int len = 3; len <= 258; ++len) everyLength.push_back(Match(len, 1 + (len * 37) % 300));
  std::vector<Token> everyDistance;  // every distance code's least and greatest distance
  for (int d = 0; d < 30; ++d) {
    everyDistance.push_back(Match(3 + d, kDistanceBase[d]));
    // The greatest distance is the base plus all extra bits set: for code 29, 24577 + 8191 =
    // 32768, the limit of the format. The cases put 40000 stored bytes in front, enough for it.
    everyDistance.push_back(Match(258 - d, std::min(32768, kDistanceBase[d] + (1 << kDistanceExtra[d]) - 1)));
  }
  std::vector<Token> overlapping;  // shorter distance than length: the last bytes repeated
  for (int dist : {1, 2, 3, 4, 5, 7, 8, 13, 31, 64, 100}) {
    overlapping.push_back(Match(258, dist));
    // Two bytes longer than the distance, so the copy only just runs into its own output.
    overlapping.push_back(Match(dist + 2, dist));
    overlapping.push_back(Lit(dist));
  }
  // Far more output than the decoder buffers: its history moves while matches refer into it.
  std::vector<Token> longRun = Literals(Random(3000, 3));
  for (int i = 0; i < 8000; ++i) {
    // Each round adds at least 59 + 1 bytes, so 3000 + 60 * i bytes exist before round i and the
    // distance never reaches before the start. With an average length of 158.5 the list expands to
    // nearly 1.3 million bytes.
    longRun.push_back(Match(258 - i % 200, 1 + (i * 7919) % 32768 % (3000 + 60 * i)));
    longRun.push_back(Lit(i & 0xFF));
  }
  // Behind 40000 stored bytes the first match starts at byte 10000 and the second at 40258 - 32768
  // = 7490, both inside the stored block.
  const std::vector<Token> backIntoStored = {Match(258, 30000), Match(100, 32768), Lit('x'), Match(3, 1)};
  return {
      {"one empty stored block", {{Block::kStored, {}}}},
      {"stored blocks", {{Block::kStored, Literals(text)}, {Block::kStored, {}}, {Block::kStored, Literals(big)}}},
      {"a stored block of the largest size", {{Block::kStored, Literals(Random(65535, 5))}}},
      {"fixed literals", {{Block::kFixed, Literals(text)}}},
      {"fixed, every length", {{Block::kFixed, Concat(Literals(Random(300, 9)), everyLength)}}},
      {"dynamic, every length", {{Block::kDynamic, Concat(Literals(Random(300, 9)), everyLength)}}},
      {"every distance, back into a stored block",
       {{Block::kStored, Literals(big)}, {Block::kDynamic, everyDistance}, {Block::kFixed, everyDistance}}},
      {"overlapping matches", {{Block::kFixed, Concat({Lit(1), Lit(2)}, overlapping)},
                               {Block::kDynamic, overlapping}}},
      {"matches across block boundaries",
       {{Block::kStored, Literals(big)}, {Block::kFixed, backIntoStored}, {Block::kDynamic, backIntoStored},
        {Block::kStored, Literals(text)}, {Block::kFixed, {Match(258, 1000), Match(258, 32768)}}}},
      {"codes of 15 bits", {{Block::kDynamic, DeepCodeTokens()}, {Block::kDynamic, DeepCodeTokens()}}},
      {"one literal, no distance code", {{Block::kDynamic, {Lit('z')}}}},
      {"matches with one distance code", {{Block::kDynamic, {Lit('q'), Match(258, 1), Match(40, 1)}}}},
      {"output far beyond the decoder's buffer", {{Block::kDynamic, longRun}, {Block::kFixed, longRun}}},
  };
}

TEST(Inflate, StreamsDecodeToWhatTheirBlocksSay) {
  for (const StreamCase& c : StreamCases()) {
    Bytes expected;
    Bytes stream = Write(c.blocks, &expected);
    // Taken before the extra bytes are added, since used has to name the end of the deflate data
    // and not of the buffer.
    const size_t length = stream.size();
    stream.insert(stream.end(), {0xDE, 0xAD, 0xBE, 0xEF});  // what follows is not read
    Bytes out;
    size_t used = 0;
    ASSERT_TRUE(InflateAll(stream, out, used)) << c.name;
    EXPECT_EQ(used, length) << c.name;
    ASSERT_EQ(out.size(), expected.size()) << c.name;
    EXPECT_TRUE(out == expected) << c.name;
  }
}

TEST(Inflate, StreamsCutShortAreRefused) {
  for (const StreamCase& c : StreamCases()) {
    const Bytes stream = Write(c.blocks, nullptr);
    // Every length for short streams, a spread of them for long ones.
    const size_t step = std::max<size_t>(1, stream.size() / 300);
    // Cuts run from nothing to less than the whole stream. Every one must fail, because the last
    // block ends in the stream's final byte.
    for (size_t n = 0; n < stream.size(); n += step) {
      const Bytes cut(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(n));
      Bytes out;
      size_t used = 0;
      EXPECT_FALSE(InflateAll(cut, out, used)) << c.name << ", " << n << " of " << stream.size() << " bytes";
    }
  }
}

// Streams that break one rule each.
struct DamagedCase {
  const char* name;
  std::function<void(DeflateWriter&)> write;
};

std::vector<DamagedCase> DamagedCases() {
  // Sets the last-block flag each time, so a refusal does not come from a missing further block.
  auto header = [](DeflateWriter& w, int type) {
    w.Bits(1, 1);
    w.Bits(static_cast<uint32_t>(type), 2);
  };
  // The fixed code by ranges, with the first code of each written out. It reaches symbols 286 and
  // 287, which have codes but which no match length maps to.
  auto fixedLiteral = [](DeflateWriter& w, int s) {  // a fixed code of symbol s
    if (s < 144) w.Code(0x30u + s, 8);
    else if (s < 256) w.Code(0x190u + (s - 144), 9);
    else if (s < 280) w.Code(static_cast<uint32_t>(s - 256), 7);
    else w.Code(0xC0u + (s - 280), 8);
  };
  // The damage is in the numbers. The complement of 5 is 0xFFFA, not 0xFFFB; a stored length of 10
  // is followed by 4 bytes; 30 + 257 = 287 literal codes exceed 286, and 30 + 1 = 31 distance
  // codes exceed 30. Zero bits behind many of the faults keep the stream from ending right at the
  // broken place.
  return {
      {"block type 3", [=](DeflateWriter& w) { header(w, 3); w.Bits(0, 16); }},
      {"stored length and its complement disagree",
       [=](DeflateWriter& w) { header(w, 0); w.ToByte(); w.Bits(5, 16); w.Bits(0xFFFB, 16); w.Bits(0, 32); w.Bits(0, 8); }},
      {"stored block shorter than its length",
       [=](DeflateWriter& w) { header(w, 0); w.ToByte(); w.Bits(10, 16); w.Bits(0xFFF5, 16); w.Bits(0, 32); }},
      {"distance before the start",
       [=](DeflateWriter& w) { w.Fixed({Lit('a'), Lit('b'), Match(3, 3)}, true); }},
      {"distance before the start after a stored block",
       [=](DeflateWriter& w) { w.Stored(Bytes(100, 7), false); w.Fixed({Match(3, 101)}, true); }},
      {"length symbol 286", [=](DeflateWriter& w) { header(w, 1); fixedLiteral(w, 286); w.Code(0, 5); w.Bits(0, 16); }},
      {"length symbol 287", [=](DeflateWriter& w) { header(w, 1); fixedLiteral(w, 287); w.Code(0, 5); w.Bits(0, 16); }},
      {"distance symbol 30",
       [=](DeflateWriter& w) { header(w, 1); fixedLiteral(w, 'a'); fixedLiteral(w, 257); w.Code(30, 5); w.Bits(0, 16); }},
      {"distance symbol 31",
       [=](DeflateWriter& w) { header(w, 1); fixedLiteral(w, 'a'); fixedLiteral(w, 257); w.Code(31, 5); w.Bits(0, 16); }},
      {"too many literal/length codes",
       [=](DeflateWriter& w) { header(w, 2); w.Bits(30, 5); w.Bits(0, 5); w.Bits(15, 4); w.Bits(0, 32); }},
      {"too many distance codes",
       [=](DeflateWriter& w) { header(w, 2); w.Bits(0, 5); w.Bits(30, 5); w.Bits(15, 4); w.Bits(0, 32); }},
      {"over-subscribed code length code",  // three codes of one bit
       [=](DeflateWriter& w) {
         header(w, 2);
         // Three zeros ask for the least counts: 257 literal lengths, 1 distance length and 4 code
         // length lengths, which belong to symbols 16, 17, 18 and 0.
         w.Bits(0, 5); w.Bits(0, 5); w.Bits(0, 4);
         for (int i = 0; i < 3; ++i) w.Bits(1, 3);
         w.Bits(0, 3); w.Bits(0, 32);
       }},
      {"over-subscribed literal code",  // 257 literal codes of length 8 (256 fit)
       [=](DeflateWriter& w) {
         // Codes would run from 0 to 256, and 256 does not fit in 8 bits.
         std::vector<int> literal(257, 8), distance(1, 1);
         w.Dynamic({Lit(0)}, true, literal, distance);
       }},
      {"repeat of the previous length with none before",
       [=](DeflateWriter& w) {
         header(w, 2);
         w.Bits(0, 5); w.Bits(0, 5); w.Bits(0, 4);
         w.Bits(1, 3); w.Bits(0, 3); w.Bits(0, 3); w.Bits(1, 3);  // 16 and 0: one bit each (0 is 0, 16 is 1)
         // The very first length symbol is a 16 asking for three copies, with nothing yet to copy.
         w.Code(1, 1); w.Bits(0, 2); w.Bits(0, 32);
       }},
      {"repeat past the last length",
       [=](DeflateWriter& w) {
         header(w, 2);
         w.Bits(0, 5); w.Bits(0, 5); w.Bits(0, 4);
         w.Bits(0, 3); w.Bits(0, 3); w.Bits(1, 3); w.Bits(1, 3);  // 18 and 0: one bit each (0 is 0, 18 is 1)
         // The first run leaves 120 of the 258 lengths open, and the second brings 138 again.
         w.Code(1, 1); w.Bits(127, 7);  // 138 zeros
         w.Code(1, 1); w.Bits(127, 7);  // 276 > 258 lengths
         w.Bits(0, 32);
       }},
      {"no end-of-block code",
       [=](DeflateWriter& w) {
         std::vector<int> literal(257, 0), distance(1, 0);
         // Two codes of one bit make a complete code, so the missing symbol 256 is the only rule
         // broken.
         literal['a'] = 1;
         literal['b'] = 1;
         w.Dynamic({Lit('a')}, true, literal, distance);
       }},
      {"a code the block never assigned",  // an incomplete code: 'a' is 0, the end 10, 11 unused
       [=](DeflateWriter& w) {
         std::vector<int> literal(257, 0), distance(1, 0);
         literal['a'] = 1;
         literal[256] = 2;
         // Only the header comes from the writer; the symbols are put down by hand, since Tokens
         // writes no code that the lengths leave unassigned.
         w.DynamicHeader(literal, distance, true);
         w.Code(0, 1);
         w.Code(3, 2);
         w.Bits(0, 32);
       }},
      {"no last block", [=](DeflateWriter& w) { w.Fixed({Lit('a')}, false); w.Fixed({Lit('b')}, false); }},
      {"nothing at all", [=](DeflateWriter&) {}},
  };
}

TEST(Inflate, DamagedStreamsAreRefused) {
  for (const DamagedCase& c : DamagedCases()) {
    DeflateWriter w;
    c.write(w);
    Bytes out;
    size_t used = 0;
    EXPECT_FALSE(InflateAll(w.Stream(), out, used)) << c.name;
  }
}

TEST(Inflate, StopsWhenTheSinkRefuses) {
  std::vector<Token> tokens = Literals(Random(2000, 13));
  // Together 2000 + 4000 * 258 = 1,034,000 bytes. The distance of 2000 reaches exactly the first
  // byte for the first match.
  for (int i = 0; i < 4000; ++i) tokens.push_back(Match(258, 2000));
  const Bytes stream = Write({{Block::kDynamic, tokens}}, nullptr);
  Collector all;
  size_t used = 0;
  ASSERT_TRUE(SOUI::Inflate(stream.data(), stream.size(), all, used));
  ASSERT_GT(all.pieces, 2u) << "a million bytes come in several pieces";
  // Refuses the first, the second and the last piece. More than two pieces are needed for these to
  // be three different cases.
  for (size_t refuse : {size_t(0), size_t(1), all.pieces - 1}) {
    Collector sink;
    sink.refuseAfter = refuse;
    EXPECT_FALSE(SOUI::Inflate(stream.data(), stream.size(), sink, used)) << refuse;
    EXPECT_EQ(sink.pieces, refuse) << "nothing more after the refusal";
  }
}

// Single bits of valid streams flipped: refused or decoded, never a crash; what decodes used no
// more than it was given and gave no more than deflate can (258 bytes for two bits at best).
TEST(Inflate, FlippedBitsStayWithinTheData) {
  for (const StreamCase& c : StreamCases()) {
    const Bytes stream = Write(c.blocks, nullptr);
    // Keeps the running time down, as each flip decodes the whole stream again.
    if (stream.size() > 8192) continue;
    // Streams below 512 bytes have every bit flipped; longer ones step wider, 17 bits at 8192
    // bytes, which keeps each stream to about 4096 flips at most.
    for (size_t bit = 0; bit < stream.size() * 8; bit += 1 + stream.size() / 512) {
      Bytes flipped = stream;
      flipped[bit / 8] ^= static_cast<BYTE>(1u << (bit % 8));
      Bytes out;
      size_t used = 0;
      // Both outcomes are allowed, as a flip may just turn one literal into another; only the
      // bounds are checked then.
      if (!InflateAll(flipped, out, used)) continue;
      EXPECT_LE(used, flipped.size()) << c.name << ", bit " << bit;
      // 258 bytes for 2 bits is 4 * 258 = 1032 bytes of output for each byte read.
      EXPECT_LE(out.size(), 1032 * used) << c.name << ", bit " << bit;
    }
  }
}

}  // namespace
