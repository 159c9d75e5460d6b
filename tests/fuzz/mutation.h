// Deterministic mutation of test inputs: every case is reproducible from the suite
// seed and the case number alone, on Windows and on the native sanitizer build.
#ifndef NIVORA_TESTS_FUZZ_MUTATION_H
#define NIVORA_TESTS_FUZZ_MUTATION_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/files.h"

namespace nivora {
namespace fuzz {

// splitmix64: small, fast and the same on every platform and compiler.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 .. n-1; 0 when n is 0.
  size_t Below(size_t n);
  bool Percent(unsigned percent) { return Below(100) < percent; }

 private:
  uint64_t state_;
};

// The seed of one case: independent of how many cases ran before it.
uint64_t CaseSeed(uint64_t suiteSeed, uint64_t caseNumber);

// What a mutation may splice in besides random bytes: tokens of the input's language
// (JSON keys, XML tags), texts that replace a whole quoted value (hostile paths, names,
// numbers) and other seeds of the same kind.
struct MutationSources {
  std::vector<std::string> tokens;
  std::vector<std::string> quotedValues;
  std::vector<Bytes> donors;
};

// One to six random edits of input (bit flips, interesting numbers, inserted, deleted,
// repeated or swapped ranges, tokens, quoted values replaced, splices from donors,
// truncation). The result
// never exceeds maxSize bytes.
Bytes Mutate(const Bytes& input, const MutationSources& sources, Rng& rng, size_t maxSize);

// Bytes of a text, for seeds written in code.
Bytes BytesOfText(const std::string& text);

}  // namespace fuzz
}  // namespace nivora

#endif
