// Archive format values of the wrapper and the engine handlers they map to.
#ifndef NIVORA_ARCHIVE_ARCHIVE_FORMATS_H
#define NIVORA_ARCHIVE_ARCHIVE_FORMATS_H

#include <cstdint>
#include <vector>

namespace SevenZip {

constexpr int32_t kFormatNone = 0;  // detection found nothing; handled like 7z
constexpr int32_t kFormat7z = 1;
constexpr int32_t kFormatZip = 2;
constexpr int32_t kFormatCab = 8;
constexpr int32_t kFormatLzma = 9;
constexpr int32_t kFormatLzma86 = 10;

// The engine's handler id for a format value; every unknown value gives 7z's.
uint8_t HandlerIdOf(int32_t format);

// Formats tried by detection, in order: the current one first when it is one of the
// five, then 7z, lzma86, lzma, cab and zip, each once.
std::vector<int32_t> DetectionCandidates(int32_t currentFormat);

}  // namespace SevenZip

#endif
