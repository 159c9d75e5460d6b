/*
 * Pins how a member of a JSON object is read as text and as a number, whatever type it has. Each
 * row of the table is put through both readers, since one value can suit one and not the other.
 * Neither reader reports an error: what doesn't fit gives an empty text or 0.
 */
#include "common/json_members.h"

#include <gtest/gtest.h>
#include <json/reader.h>

namespace nivora {
namespace {

// A parse error is recorded as a failure but doesn't end the test, which goes on with the value as
// it stands.
Json::Value Parse(const std::string& text) {
  Json::Value root;
  Json::Reader reader;
  EXPECT_TRUE(reader.parse(text, root)) << text;
  return root;
}

TEST(JsonMembers, ReadTextsAndNumbersAsTheManifestNeeds) {
  Json::Value object = Parse(R"({
    "s": "12abc", "cn": "安装", "i": 12, "neg": -7, "real": 40.0, "frac": 2.5,
    "big": 3000000000, "bigneg": -3000000000, "bigtext": "3000000000",
    "max": 2147483647, "min": -2147483648, "t": true, "n": null, "a": [1], "o": {"x": 1},
    "blank": "  42", "signed": "-5x", "letters": "x5"
  })");
  // JSON numbers count only when whole and within 32 bits: 40.0 gives 40, while 2.5 and 3000000000
  // give nothing. Strings are kept as text and read up to the first character that isn't a digit,
  // so "12abc" gives 12, and "3000000000" goes beyond 32 bits.
  const struct {
    const char* name;
    std::string text;
    int64_t number;
  } cases[] = {
      {"s", "12abc", 12},
      {"cn", "\xE5\xAE\x89\xE8\xA3\x85", 0},
      {"i", "12", 12},
      {"neg", "-7", -7},
      {"real", "40", 40},
      {"frac", "", 0},
      {"big", "", 0},
      {"bigneg", "", 0},
      {"bigtext", "3000000000", 3000000000LL},
      {"max", "2147483647", 2147483647},
      {"min", "-2147483648", -2147483648LL},
      {"t", "", 0},
      {"n", "", 0},
      {"a", "", 0},
      {"o", "", 0},
      {"blank", "  42", 42},
      {"signed", "-5x", -5},
      {"letters", "x5", 0},
      {"missing", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonMemberText(object, c.name), c.text) << c.name;
    EXPECT_EQ(JsonMemberInt(object, c.name), c.number) << c.name;
  }
}

TEST(JsonMembers, NonObjectsGiveEmptyResultsWithoutThrowing) {
  // JsonCpp doesn't allow a lookup by name on arrays, strings, numbers or booleans, so the readers
  // have to check the type first.
  for (const char* text : {"[1,2]", "\"x\"", "5", "null", "true"}) {
    Json::Value value = Parse(text);
    EXPECT_EQ(JsonMemberText(value, "id"), "") << text;
    EXPECT_EQ(JsonMemberInt(value, "id"), 0) << text;
  }
}

}  // namespace
}  // namespace nivora
