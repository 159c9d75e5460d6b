// The install mode chosen from the resource RCDATA 114 of a real executable file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/files.h"
#include "engine/embedded_package.h"
#include "engine_test_fixture.h"

namespace nivora {
namespace {

class EmbeddedPackageTest : public EngineTest {
 protected:
  // A copy of this test program whose RCDATA 114 holds size bytes (none for -1),
  // loaded as a resource-only module.
  HMODULE LoadCopyWithPackage(long size, const std::wstring& name) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The resource goes into a copy because the file of the running program is in use and cannot
    // be rewritten.
    std::wstring copy = Path(name);
    EXPECT_TRUE(CopyFileW(self, copy.c_str(), FALSE));
    if (size >= 0) {
      std::vector<char> bytes(static_cast<size_t>(size), '7');
      // FALSE keeps the resources the copy already has; only RCDATA 114 is added or replaced.
      HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE);
      EXPECT_NE(update, nullptr);
      EXPECT_TRUE(UpdateResourceW(update, RT_RCDATA, MAKEINTRESOURCEW(kEmbeddedPackageResourceId),
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                  bytes.empty() ? nullptr : bytes.data(),
                                  static_cast<DWORD>(bytes.size())));
      EXPECT_TRUE(EndUpdateResourceW(update, FALSE));
    }
    HMODULE module = LoadLibraryExW(copy.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    EXPECT_NE(module, nullptr);
    return module;
  }
};

// The limit is inclusive: 10239 bytes still mean an online installation, and 10240 (10 * 1024) are
// the first size taken as a package.
TEST_F(EmbeddedPackageTest, TenThousandTwoHundredFortyBytesMakeALocalPackage) {
  struct Case {
    long size;
    InstallMode mode;
  };
  const Case cases[] = {
      {-1, InstallMode::Online},  // no resource at all
      {1, InstallMode::Online},   // the placeholder
      {10239, InstallMode::Online},
      {10240, InstallMode::LocalPackage},
      {65536, InstallMode::LocalPackage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // The size in the name gives each case a file of its own, such as "installer-1.exe" or
    // "installer10240.exe".
    HMODULE module = LoadCopyWithPackage(c.size, L"installer" + std::to_wstring(c.size) + L".exe");
    ASSERT_NE(module, nullptr);
    EmbeddedPackage package = FindEmbeddedPackage(module);
    EXPECT_EQ(package.mode, c.mode);
    // Size and data are reported for a resource below the limit too; only the mode tells whether
    // it is to be used.
    EXPECT_EQ(package.size, c.size < 0 ? 0u : static_cast<uint32_t>(c.size));
    EXPECT_EQ(package.data != nullptr, c.size > 0);
    if (c.size > 0) {
      ASSERT_NE(package.data, nullptr);
      const char* bytes = static_cast<const char*>(package.data);
      EXPECT_EQ(bytes[0], '7');
      // Reading the last byte shows that the whole reported size can be reached. This has to
      // happen before the module is unloaded.
      EXPECT_EQ(bytes[c.size - 1], '7');
    }
    FreeLibrary(module);
  }
}

}  // namespace
}  // namespace nivora
