// The offline installer made by tools/offline/build-offline-installer.sh, read the way the
// installer reads itself: RCDATA 114 holds the product package (a 7z archive of at least
// 10240 bytes), while the online build keeps the small placeholder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/files.h"
#include "common/handles.h"
#include "common/text.h"
#include "support/test_env.h"

namespace nivora {
namespace {

constexpr size_t kEmbeddedPackageMinimum = 10240;

struct ModuleTraits {
  using Type = HMODULE;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type m) { return m != nullptr; }
  static void Close(Type m) { FreeLibrary(m); }
};
using UniqueModule = UniqueResource<ModuleTraits>;

std::wstring BinaryFolder() { return testenv::UnixToWindowsPath(testenv::Var(L"NIVORA_BINARY_DIR")); }

// The bytes of RCDATA 114 of an executable loaded as data; empty when there is none.
Bytes EmbeddedPackageOf(const std::wstring& exe) {
  UniqueModule module(LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (!module) return Bytes();
  HRSRC resource = FindResourceW(module.Get(), MAKEINTRESOURCEW(114), RT_RCDATA);
  if (!resource) return Bytes();
  HGLOBAL loaded = LoadResource(module.Get(), resource);
  DWORD size = SizeofResource(module.Get(), resource);
  const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  return data ? Bytes(data, data + size) : Bytes();
}

TEST(OfflineInstallerTest, RcData114IsTheProductPackage) {
  std::wstring offline = BinaryFolder() + L"\\sample\\offline";
  Bytes package = ReadFileBytes(offline + L"\\offline-package.7z");
  ASSERT_GE(package.size(), kEmbeddedPackageMinimum);
  Bytes embedded = EmbeddedPackageOf(offline + L"\\x86_64-w64-mingw32\\installer.exe");
  ASSERT_GE(embedded.size(), kEmbeddedPackageMinimum);
  EXPECT_EQ(0, std::memcmp(embedded.data(), "7z\xBC\xAF\x27\x1C", 6)) << "a 7z archive";
  EXPECT_TRUE(embedded == package);
}

TEST(OfflineInstallerTest, OnlineBuildKeepsThePlaceholder) {
  Bytes embedded = EmbeddedPackageOf(BinaryFolder() + L"\\app\\installer.exe");
  EXPECT_FALSE(embedded.empty());
  EXPECT_LT(embedded.size(), kEmbeddedPackageMinimum);
}

}  // namespace
}  // namespace nivora
