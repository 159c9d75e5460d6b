// A test fixture that starts and ends without any registry record of the product,
// and removes every key the test made on the way (the Wine prefix is shared by all
// test programs of a run).
#ifndef NIVORA_TESTS_SYSTEM_RECORD_KEYS_FIXTURE_H
#define NIVORA_TESTS_SYSTEM_RECORD_KEYS_FIXTURE_H

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testrecords {

// Where the installer's records physically live for a 64-bit reader.
constexpr REGSAM k32BitView = KEY_WOW64_32KEY;
constexpr REGSAM k64BitView = KEY_WOW64_64KEY;

struct RawValue {
  bool found = false;
  DWORD type = REG_NONE;
  DWORD bytes = 0;
  std::wstring stored;  // every stored character, a terminating NUL included

  // The text without the terminating NUL that the system stores after it.
  std::wstring Text() const {
    return !stored.empty() && stored.back() == L'\0' ? stored.substr(0, stored.size() - 1)
                                                      : stored;
  }
};

RawValue ReadRaw(HKEY root, const std::wstring& path, const wchar_t* name, REGSAM view);
bool KeyExists(HKEY root, const std::wstring& path, REGSAM view);
bool CreateKeyWithValue(HKEY root, const std::wstring& path, const wchar_t* name,
                        const std::wstring& text, REGSAM view);

class RecordKeysTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  struct Owned {
    HKEY root;
    std::wstring path;  // the shallowest key of a record path that did not exist
  };
  void Forget();
  std::vector<Owned> owned_;
};

}  // namespace testrecords

#endif
