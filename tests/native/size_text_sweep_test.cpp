// FormatSize over the whole 64-bit range: edges and a deterministic sweep, under the
// sanitizers. Each text must read back as the unit rule says: the unit the byte count's
// range calls for, and the count in that unit.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cwchar>
#include <string>

#include "mutation.h"
#include "system/size_text.h"

namespace nivora {
namespace {

struct Unit {
  const wchar_t* suffix;
  double divisor;
};

// The unit of a count, from the ranges alone: each unit starts above 1000 of the one below.
Unit ExpectedUnit(int64_t bytes) {
  const double kilo = 1024.0, mega = kilo * 1024, giga = mega * 1024;
  if (bytes <= 1000) return {L"B", 1};
  if (bytes <= 1000 * 1024) return {L"KB", kilo};
  if (bytes <= 1000 * 1024 * 1024) return {L"MB", mega};
  return {L"GB", giga};
}

// The number and unit of a text like "12.34MB" or "-5B"; false when it has another shape.
bool ReadSizeText(const std::wstring& text, double& number, std::wstring& unit) {
  wchar_t* end = nullptr;
  number = std::wcstod(text.c_str(), &end);
  if (end == text.c_str()) return false;
  unit = end;
  return unit == L"B" || unit == L"KB" || unit == L"MB" || unit == L"GB";
}

void ExpectConsistent(int64_t bytes) {
  const std::wstring text = FormatSize(bytes);
  SCOPED_TRACE(std::to_string(bytes));
  double number = 0;
  std::wstring unit;
  ASSERT_TRUE(ReadSizeText(text, number, unit)) << "text: " << std::string(text.begin(), text.end());
  const Unit expected = ExpectedUnit(bytes);
  ASSERT_EQ(unit, expected.suffix);
  if (bytes <= 1000) {
    EXPECT_EQ(static_cast<int64_t>(number), static_cast<int>(static_cast<uint32_t>(bytes)));
    return;
  }
  EXPECT_NEAR(number, static_cast<double>(bytes) / expected.divisor, 0.0051 + 1e-12 * number);
  if (unit != L"GB") EXPECT_LE(number, 1000.0);
}

TEST(SizeTextSweep, EdgesOfEveryUnitAndOfTheRange) {
  const int64_t edges[] = {INT64_MIN, INT64_MIN + 1, -4294967296LL, -1, 0, 1, 999, 1000, 1001,
                           1023, 1024, 1024000, 1024001, 1048576000, 1048576001,
                           4294967295LL, 4294967296LL, INT64_MAX - 1, INT64_MAX};
  for (int64_t bytes : edges) ExpectConsistent(bytes);
}

TEST(SizeTextSweep, DeterministicSweepOfTheRange) {
  fuzz::Rng rng(0x73697a65);  // "size"
  for (int i = 0; i < 200000; ++i) {
    const int shift = static_cast<int>(rng.Below(64));
    ExpectConsistent(static_cast<int64_t>(rng.Next() >> shift));
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace nivora
