#include "system/size_text.h"

#include <cstdio>
#include <string>

#include "common/text.h"

namespace nivora {
namespace {

constexpr int64_t kKilo = 1024;
constexpr int64_t kMega = 1024 * kKilo;
constexpr int64_t kGiga = 1024 * kMega;

struct SizeUnit {
  int64_t upTo;  // largest byte count shown in this unit
  int64_t divisor;
  const char* format;
};

// Each unit starts at 1000 of the unit below, so a text never shows four digits
// before the point beyond 1000.00.
constexpr SizeUnit kUnits[] = {
    {1000 * kKilo, kKilo, "%.2fKB"},
    {1000 * kMega, kMega, "%.2fMB"},
    {INT64_MAX, kGiga, "%.2fGB"},
};

}  // namespace

// Formatted by the narrow printf, which the JSON library links in anyway; the wide one
// would add its own copy of the same code.
std::wstring FormatSize(int64_t bytes) {
  if (bytes <= 1000) {
    // Negative counts show their low 32 bits as a signed number.
    return Utf8ToWide(std::to_string(static_cast<int>(static_cast<uint32_t>(bytes))) + "B");
  }
  char text[64] = {};
  for (const SizeUnit& unit : kUnits) {
    if (bytes <= unit.upTo) {
      std::snprintf(text, sizeof text, unit.format,
                    static_cast<double>(bytes) / static_cast<double>(unit.divisor));
      break;
    }
  }
  return Utf8ToWide(text);
}

}  // namespace nivora
