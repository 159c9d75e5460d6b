// The checksums of a 7z archive's headers, recomputed after a mutation: the engine then
// reads the mutated header instead of refusing the archive at its first CRC.
#ifndef NIVORA_TESTS_FUZZ_SEVENZIP_CHECKSUMS_H
#define NIVORA_TESTS_FUZZ_SEVENZIP_CHECKSUMS_H

#include <cstddef>
#include <cstdint>

#include "common/files.h"

namespace nivora {
namespace fuzz {

// CRC-32 with the polynomial 0xEDB88320, as 7z and zip use it.
uint32_t Crc32(const char* data, size_t size);

// Rewrites the next-header CRC (when the next header lies inside the data) and the
// start-header CRC of a 7z archive; data without the 7z signature stays as it is.
void FixSevenZipChecksums(Bytes& archive);

}  // namespace fuzz
}  // namespace nivora

#endif
