/*
 * Checks the size text and the path error messages, which embed such a size. Both tests walk a
 * table of inputs and exact expected strings, including values on each side of a unit change and
 * codes without a message.
 */
#include <gtest/gtest.h>

#include "system/folder_checks.h"
#include "system/size_text.h"

namespace nivora {
namespace {

TEST(SizeTextTest, EachUnitStartsAtAThousandOfTheOneBelow) {
  struct Case {
    int64_t bytes;
    const wchar_t* text;
  };
  // A unit changes above 1000 but divides by 1024, so 1001 bytes become 1001 / 1024 = 0.98KB while
  // 1000 stay 1000B.
  const Case cases[] = {
      {0, L"0B"},
      {1000, L"1000B"},
      {1001, L"0.98KB"},
      {1536, L"1.50KB"},
      {1024000, L"1000.00KB"},
      {1024001, L"0.98MB"},
      {1048576, L"1.00MB"},
      {1048576000, L"1000.00MB"},
      {1048576001, L"0.98GB"},
      {1073741824, L"1.00GB"},
      {5LL * 1073741824 + 536870912, L"5.50GB"},
      {-5, L"-5B"},
      {-(4294967296LL + 5), L"-5B"},  // only the low 32 bits are shown
      {-4294967296LL, L"0B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(FormatSize(c.bytes), c.text);
  }
}

TEST(PathErrorTextTest, EveryCodeHasItsMessage) {
  struct Case {
    int code;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0, L""},
      {1, L"路径不能为空！"},
      {2, L"无效的磁盘符号！"},
      {3, L"无效的路径！"},
      {4, L"路径包含非法字符！"},
      {5, L"空间不足，至少需要1.00GB！"},
      {6, L"所选路径没有写文件权限！"},
      {7, L""},
      {-1, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(PathErrorText(c.code, 1073741824), c.text);
  }
  // The required size follows the second argument, in the same form as FormatSize.
  EXPECT_EQ(PathErrorText(kPathNoSpace, 1001), L"空间不足，至少需要0.98KB！");
}

}  // namespace
}  // namespace nivora
