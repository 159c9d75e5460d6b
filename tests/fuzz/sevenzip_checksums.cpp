/*
 * Repairs a 7z archive in place: the start header in the first 32 bytes gives the next header's
 * offset and size, from which its CRC is recomputed and stored at byte 28. The CRC at byte 8
 * covers bytes 12 to 31, so it is written last. Data that is too short or lacks the signature is
 * left untouched.
 */
#include "sevenzip_checksums.h"

#include <array>

namespace nivora {
namespace fuzz {
namespace {

const unsigned char kSignature[] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
constexpr size_t kStartHeaderSize = 32;  // signature, version, CRC, offset, size, CRC

std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i;
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is applied only when a 1 is shifted out.
    for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ (0xEDB88320u & (0u - (value & 1u)));
    table[i] = value;
  }
  return table;
}

uint64_t ReadLittleEndian(const Bytes& data, size_t at, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    value |= static_cast<uint64_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
  }
  return value;
}

void WriteLittleEndian32(Bytes& data, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) data[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

uint32_t Crc32(const char* data, size_t size) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
  }
  return ~crc;
}

void FixSevenZipChecksums(Bytes& archive) {
  if (archive.size() < kStartHeaderSize) return;
  for (size_t i = 0; i < sizeof kSignature; ++i) {
    if (static_cast<unsigned char>(archive[i]) != kSignature[i]) return;
  }
  const uint64_t offset = ReadLittleEndian(archive, 12, 8);
  const uint64_t size = ReadLittleEndian(archive, 20, 8);
  const uint64_t room = archive.size() - kStartHeaderSize;
  // Compared by subtraction because offset + size can wrap. With 68 bytes of room, offset 60 and
  // size 2^64-1 add up to 59, yet only 8 bytes remain.
  if (offset <= room && size <= room - offset) {
    WriteLittleEndian32(archive, 28, Crc32(archive.data() + kStartHeaderSize + offset, size));
  }
  // Must follow the write at byte 28, which lies inside these 20 bytes.
  WriteLittleEndian32(archive, 8, Crc32(archive.data() + 12, 20));
}

}  // namespace fuzz
}  // namespace nivora
