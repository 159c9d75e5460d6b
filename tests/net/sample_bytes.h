// Deterministic file contents for transfer tests: no two nearby offsets look alike, so
// a resumed download that skips or repeats bytes cannot match by accident.
#ifndef NIVORA_TESTS_NET_SAMPLE_BYTES_H
#define NIVORA_TESTS_NET_SAMPLE_BYTES_H

#include <cstdint>
#include <string>

namespace nettest {

inline std::string SampleBytes(size_t count, uint32_t seed = 1) {
  std::string bytes(count, '\0');
  uint32_t state = seed * 2654435761u + 1;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace nettest

#endif
