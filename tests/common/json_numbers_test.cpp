// Our JsonCpp build reads numbers without iostreams; these are the results the
// stream-based reading gave, which manifests rely on.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <cmath>
#include <string>

namespace nivora {
namespace {

TEST(JsonNumbers, DecodeLikeTheStreamReadingDid) {
  const struct {
    const char* text;
    bool parses;
    double value;
  } cases[] = {
      {"2.5", true, 2.5},
      {"-1.25e2", true, -125.0},
      {"0.1", true, 0.1},
      {"1E3", true, 1000.0},
      {"18446744073709551616", true, 18446744073709551616.0},  // past UInt64: read as a double
      {"-9223372036854775809", true, -9223372036854775809.0},  // past Int64
      {"1e-400", true, 0.0},                                   // underflow reads as zero
      {"1e400", false, 0.0},                                   // overflow is an error
      {"-1e400", false, 0.0},
      {"1.2.3", false, 0.0},
  };
  for (const auto& c : cases) {
    const std::string document = std::string("{\"n\": ") + c.text + "}";
    Json::Value root;
    Json::Reader reader;
    const bool parsed = reader.parse(document, root);
    EXPECT_EQ(parsed, c.parses) << c.text << ": " << reader.getFormattedErrorMessages();
    if (!parsed || !c.parses) continue;
    ASSERT_TRUE(root["n"].isNumeric()) << c.text;
    EXPECT_EQ(root["n"].asDouble(), c.value) << c.text;
  }
}

TEST(JsonNumbers, WrittenTextKeepsTheReadValue) {
  Json::Value root;
  Json::Reader reader;
  ASSERT_TRUE(reader.parse("{\"a\": 0.1, \"b\": -2.5e-3, \"c\": 40.0}", root));
  EXPECT_EQ(root.toStyledString(), "{\n\t\"a\" : 0.10000000000000001,\n\t\"b\" : -0.0025000000000000001,\n\t\"c\" : 40.0\n}\n");
}

}  // namespace
}  // namespace nivora
