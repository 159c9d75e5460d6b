#include "system/size_text.h"

#include <cstdio>
#include <cwchar>

namespace nivora {
namespace {

constexpr int64_t kKilo = 1024;
constexpr int64_t kMega = 1024 * kKilo;
constexpr int64_t kGiga = 1024 * kMega;

struct SizeUnit {
  int64_t upTo;  // largest byte count shown in this unit
  int64_t divisor;
  const wchar_t* format;
};

// Each unit starts at 1000 of the unit below, so a text never shows four digits
// before the point beyond 1000.00.
constexpr SizeUnit kUnits[] = {
    {1000 * kKilo, kKilo, L"%.2fKB"},
    {1000 * kMega, kMega, L"%.2fMB"},
    {INT64_MAX, kGiga, L"%.2fGB"},
};

}  // namespace

std::wstring FormatSize(int64_t bytes) {
  wchar_t text[260] = {};
  if (bytes <= 1000) {
    // Negative counts show their low 32 bits as a signed number.
    std::swprintf(text, 260, L"%dB", static_cast<int>(static_cast<uint32_t>(bytes)));
    return text;
  }
  for (const SizeUnit& unit : kUnits) {
    if (bytes <= unit.upTo) {
      std::swprintf(text, 260, unit.format,
                    static_cast<double>(bytes) / static_cast<double>(unit.divisor));
      break;
    }
  }
  return text;
}

}  // namespace nivora
