// Where LoadSystemDll takes a DLL from, in a program whose manifest asks for the common
// controls version 6 as installer.exe does: comctl32 from the side-by-side store (the
// System32 copy is the old version 5 on Windows), every other DLL from System32; never
// from a search.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/dll_search.h"

namespace {

std::wstring Expanded(const wchar_t* text) {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = ExpandEnvironmentStringsW(text, buffer, MAX_PATH);
  return length > 0 && length <= MAX_PATH ? std::wstring(buffer) : std::wstring();
}

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return std::wstring(path, length);
}

bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() > prefix.size() &&
         CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

TEST(SystemDllTest, ComesFromTheSideBySideStoreOrSystem32) {
  const std::wstring sideBySide = Expanded(L"%SystemRoot%\\WinSxS\\");
  const std::wstring system32 = Expanded(L"%SystemRoot%\\system32\\");
  ASSERT_FALSE(sideBySide.empty());
  struct Case {
    const char* name;
    const std::wstring& folder;
  };
  const Case cases[] = {
      {"comctl32.dll", sideBySide}, {"crypt32.dll", system32}, {"bcrypt.dll", system32},
      {"gdiplus.dll", system32},    {"uxtheme.dll", system32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HMODULE module = nivora::LoadSystemDll(c.name);
    ASSERT_NE(module, nullptr);
    const std::wstring path = ModulePath(module);
    EXPECT_TRUE(StartsWithIgnoringCase(path, c.folder)) << testing::PrintToString(path);
  }
}

TEST(SystemDllTest, RefusesPathsAndMissingNames) {
  EXPECT_EQ(nivora::LoadSystemDll("..\\comctl32.dll"), nullptr);
  EXPECT_EQ(nivora::LoadSystemDll("C:/windows/system32/crypt32.dll"), nullptr);
  EXPECT_EQ(nivora::LoadSystemDll("nivora_no_such_library.dll"), nullptr);
  EXPECT_EQ(nivora::LoadSystemDll(nullptr), nullptr);
}

}  // namespace
