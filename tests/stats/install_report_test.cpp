// The device number read from the Wine prefix's real registry and the report body
// built from it, byte for byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "machine_guid_override.h"
#include "stats/device_number.h"
#include "stats/install_report.h"

namespace {

using statstest::MachineGuidOverride;

const wchar_t kGuid[] = L"3f2504e0-4f89-11d3-9a0c-0305e82c3301";

class DeviceNumberTest : public ::testing::Test {
 protected:
  // Googletest builds a fixture object for each test, so each has its own override of the 64-bit
  // registry view.
  MachineGuidOverride native_{KEY_WOW64_64KEY};
};

TEST_F(DeviceNumberTest, ReadsTheMachinesOwnValue) {
  // The expected number comes from the override, not from a constant, because it differs from one
  // prefix to another.
  const std::wstring own = native_.OriginalText();
  ASSERT_FALSE(own.empty()) << "a Wine prefix has a MachineGuid";
  nivora::LoadDeviceNumber();  // always true: the number it read tells
  EXPECT_EQ(nivora::DeviceNumber(), nivora::WideToUtf8(own));
}

// The present flag tells a missing value from one stored as empty text; both must give an empty
// device number.
struct ValueCase {
  const char* what;
  bool present;
  std::wstring stored;
  std::string deviceNumber;
};

TEST_F(DeviceNumberTest, TakesTheValueWhenItFitsTheBuffer) {
  const ValueCase cases[] = {
      {"a GUID", true, kGuid, "3f2504e0-4f89-11d3-9a0c-0305e82c3301"},
      {"absent", false, L"", ""},
      {"empty text", true, L"", ""},
      // The ANSI read offers 259 bytes: 258 characters and the terminator fit.
      {"258 characters", true, std::wstring(258, L'a'), std::string(258, 'a')},
      {"259 characters", true, std::wstring(259, L'b'), ""},
      {"far too long", true, std::wstring(1000, L'c'), ""},
  };
  // The rows share one stored number, so a load that finds nothing usable must clear the last one.
  // After the row with 258 letters a, the 259 letters b need 260 bytes with their terminator, and
  // the result must be empty, not the old letters.
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Without the change in place the load would read the previous row's value, so a failure ends
    // the test.
    ASSERT_TRUE(c.present ? native_.SetText(c.stored) : native_.Remove());
    nivora::LoadDeviceNumber();
    EXPECT_EQ(nivora::DeviceNumber(), c.deviceNumber);
  }
}

TEST_F(DeviceNumberTest, ComesFromTheSixtyFourBitView) {
  // The two views get different values, so a read through the 32-bit one would return the number
  // starting with zeros and fail the comparison.
  MachineGuidOverride wow32(KEY_WOW64_32KEY);
  ASSERT_TRUE(native_.SetText(kGuid));
  ASSERT_TRUE(wow32.SetText(L"00000000-1111-2222-3333-444444444444"));
  nivora::LoadDeviceNumber();
  EXPECT_EQ(nivora::DeviceNumber(), nivora::WideToUtf8(kGuid));
}

struct BodyCase {
  const char* what;
  bool guidPresent;
  int32_t installType;
  const char* body;
};

TEST_F(DeviceNumberTest, ReportBodyIsJsonCppsStyledText) {
  // JsonCpp writes an object's members sorted by name, which fixes their order here. A missing
  // GUID leaves deviceNumber in place as an empty string, and the install type does not depend on
  // it.
  const BodyCase cases[] = {
      {"earlier generation found", true, 1,
       "{\n"
       "\t\"deviceNumber\" : \"3f2504e0-4f89-11d3-9a0c-0305e82c3301\",\n"
       "\t\"installType\" : 1,\n"
       "\t\"moduleId\" : 0\n"
       "}\n"},
      {"fresh install", true, 0,
       "{\n"
       "\t\"deviceNumber\" : \"3f2504e0-4f89-11d3-9a0c-0305e82c3301\",\n"
       "\t\"installType\" : 0,\n"
       "\t\"moduleId\" : 0\n"
       "}\n"},
      {"no MachineGuid", false, 0,
       "{\n"
       "\t\"deviceNumber\" : \"\",\n"
       "\t\"installType\" : 0,\n"
       "\t\"moduleId\" : 0\n"
       "}\n"},
      {"no MachineGuid, earlier generation found", false, 1,
       "{\n"
       "\t\"deviceNumber\" : \"\",\n"
       "\t\"installType\" : 1,\n"
       "\t\"moduleId\" : 0\n"
       "}\n"},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.guidPresent ? native_.SetText(kGuid) : native_.Remove());
    // The number must be loaded before the body is built: BuildInstallReport is given only the
    // install type and takes the device number from the last load.
    nivora::LoadDeviceNumber();
    EXPECT_EQ(nivora::BuildInstallReport(c.installType), c.body);
  }
}

}  // namespace
