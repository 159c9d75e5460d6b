/*
 * Tests the reading of texts from registry values and the choice of the data folder, both against
 * the real HKEY_CURRENT_USER of the account that runs them. The first group stores raw values in a
 * scratch key and reads them back through the same open handle. The second group sets up the
 * product value or the file system, asks for the data folder and compares the path. That answer is
 * kept for the whole process, so the cache has to be reset before each lookup that should see a
 * new state.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "common/data_folder.h"
#include "common/files.h"
#include "common/handles.h"
#include "common/registry_text.h"
#include "support/test_env.h"

namespace nivora {
namespace {

const wchar_t kTestKey[] = L"SOFTWARE\\NivoraCommonTest";
const wchar_t kProductKey[] = L"SOFTWARE\\nivora";

class RegistryTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              key_.Receive(), nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    // Closed before the deletion, because a deleted key lingers until its last handle is closed.
    key_.Reset();
    RegDeleteKeyW(HKEY_CURRENT_USER, kTestKey);
  }
  // Takes the size in bytes and stores the data as given, so a test can leave out the closing NUL
  // or use another type.
  void Set(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
    ASSERT_EQ(RegSetValueExW(key_.Get(), name, 0, type, static_cast<const BYTE*>(data), bytes),
              ERROR_SUCCESS);
  }
  void SetText(const wchar_t* name, const std::wstring& text) {
    // The size counts the closing NUL: "abc" is stored as (3 + 1) * 2 = 8 bytes.
    Set(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  UniqueRegKey key_;
};

TEST_F(RegistryTextTest, ReadsTextsWhateverTheirType) {
  SetText(L"plain", L"C:\\Program Files\\Nivora");
  std::wstring expand = L"%TEMP%\\x";
  Set(L"expand", REG_EXPAND_SZ, expand.c_str(), static_cast<DWORD>((expand.size() + 1) * 2));
  // The literal's own NUL follows the written one and forms the empty string that ends a
  // REG_MULTI_SZ.
  const wchar_t multi[] = L"first\0second\0";
  Set(L"multi", REG_MULTI_SZ, multi, sizeof multi);
  const wchar_t noNul[] = {L'a', L'b', L'c'};
  // Six bytes without a NUL: the registry keeps them so, and the reader has to end the text
  // itself.
  Set(L"nonul", REG_SZ, noNul, sizeof noNul);
  DWORD number = 0x00410042;  // reads as the characters "BA" as stored
  Set(L"dword", REG_DWORD, &number, sizeof number);

  EXPECT_EQ(ReadRegistryText(key_.Get(), L"plain"), L"C:\\Program Files\\Nivora");
  // The variable stays unexpanded although the type is REG_EXPAND_SZ.
  EXPECT_EQ(ReadRegistryText(key_.Get(), L"expand"), L"%TEMP%\\x");
  EXPECT_EQ(ReadRegistryText(key_.Get(), L"multi"), L"first");
  EXPECT_EQ(ReadRegistryText(key_.Get(), L"nonul"), L"abc");
  EXPECT_EQ(ReadRegistryText(key_.Get(), L"dword"), L"BA");
  // A missing value and a null key both read as empty, so a caller cannot tell them from an empty
  // text.
  EXPECT_EQ(ReadRegistryText(key_.Get(), L"missing"), L"");
  EXPECT_EQ(ReadRegistryText(nullptr, L"plain"), L"");
}

TEST_F(RegistryTextTest, ValuesBeyondTheBufferReadAsEmpty) {
  // 258 characters and the stored NUL fill the 259 characters read; one more does not fit.
  SetText(L"fits", std::wstring(258, L'f'));
  SetText(L"over", std::wstring(259, L'g'));
  SetText(L"long", std::wstring(300, L'x'));
  EXPECT_EQ(ReadRegistryText(key_.Get(), L"fits"), std::wstring(258, L'f'));
  // A text that is too long is dropped whole; a path cut short would name another place.
  EXPECT_EQ(ReadRegistryText(key_.Get(), L"over"), L"");
  EXPECT_EQ(ReadRegistryText(key_.Get(), L"long"), L"");
}

std::wstring SpecialFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  // FALSE means that the folder is not created; if the call fails, the zeroed buffer gives an
  // empty string.
  SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE);
  return buffer;
}

// The data folder comes from the product key, then Documents\Nivora, then
// %APPDATA%\NivoraAppData, and is cached once found.
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  // Runs before each test too, so that leftovers of an aborted run do not count. The product key
  // itself stays; only its one value goes.
  void Clean() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kProductKey, L"NivoraAppData");
    // The path may be a file or a folder, depending on the test; the call that does not match just
    // fails. RemoveDirectoryW takes away empty folders only.
    DeleteFileW(documentsNivora_.c_str());
    RemoveDirectoryW(documentsNivora_.c_str());
    RemoveDirectoryW(appDataNivora_.c_str());
    ResetDataFolderCacheForTesting();
  }
  void SetProductValue(const std::wstring& folder) {
    UniqueRegKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, key.Receive(), nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key.Get(), L"NivoraAppData", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * 2));
  }
  // Initialised with the fixture object, hence before SetUp calls Clean, which needs both paths.
  std::wstring documentsNivora_ = SpecialFolder(CSIDL_PERSONAL) + L"\\Nivora";
  std::wstring appDataNivora_ = SpecialFolder(CSIDL_APPDATA) + L"\\NivoraAppData";
};

TEST_F(DataFolderTest, ProductKeyValueIsUsedUnchangedAndCached) {
  // The closing backslash must survive, which shows that the value is not normalised.
  const std::wstring first = SpecialFolder(CSIDL_APPDATA) + L"\\Somewhere\\Data\\";
  const std::wstring second = SpecialFolder(CSIDL_PROFILE) + L"\\Other";
  SetProductValue(first);
  EXPECT_EQ(GetDataFolder(), first);
  SetProductValue(second);
  EXPECT_EQ(GetDataFolder(), first) << "cached for the process";
  ResetDataFolderCacheForTesting();
  EXPECT_EQ(GetDataFolder(), second);
}

// Any process of the user can write the value; the installer, elevated, writes into the
// folder it names. Only a full path that really lies below the user's own folders, and
// is no link itself, is taken. (Wine shows Documents as a link to the Unix home, where
// the scratch folder lies: a folder below it is the user's own.)
TEST_F(DataFolderTest, ProductKeyValueOutsideTheUsersFoldersIsIgnored) {
  const std::wstring windows = testenv::Var(L"SystemRoot");
  const std::wstring profile = testenv::Var(L"USERPROFILE");
  const std::wstring links = testenv::ScratchFolder() + L"\\links";
  ASSERT_TRUE(IsFolder(links + L"\\plain")) << "make_test_links.sh did not run";
  struct Case {
    std::wstring value;
    bool taken;
  };
  // The refused values are relative or drive-relative paths, a share, a drive root, places outside
  // the user's folders, the profile itself and links. Profile\..\Public\Nivora begins with the
  // profile's text but leads to its sibling, so comparing prefixes would not be enough. to_plain
  // is refused as a link, while plain\data in the same scratch folder is taken.
  const Case cases[] = {
      {L"Data", false},
      {L".\\Data", false},
      {L"\\Data", false},
      {L"C:Data", false},
      {L"\\\\server\\share\\Data", false},
      {L"C:\\", false},
      {L"X:\\Somewhere\\Data", false},
      {windows, false},
      {windows + L"\\system32", false},
      {profile, false},
      {profile + L"\\..\\Public\\Nivora", false},
      {links + L"\\to_windows", false},
      {links + L"\\to_windows\\Nivora", false},
      {links + L"\\to_plain", false},
      {profile + L"\\Nivora Data", true},
      {SpecialFolder(CSIDL_PERSONAL) + L"\\Elsewhere", true},
      {links + L"\\plain\\data", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.value));
    // Without this, each later case would get the first one's answer.
    ResetDataFolderCacheForTesting();
    SetProductValue(c.value);
    EXPECT_EQ(GetDataFolder(), c.taken ? c.value : documentsNivora_);
  }
}

TEST_F(DataFolderTest, DocumentsFolderIsCreatedWithoutAProductValue) {
  // Makes sure that the folder seen afterwards was made by GetDataFolder.
  ASSERT_FALSE(IsFolder(documentsNivora_));
  EXPECT_EQ(GetDataFolder(), documentsNivora_);
  EXPECT_TRUE(IsFolder(documentsNivora_));
}

TEST_F(DataFolderTest, EmptyProductValueCountsAsNone) {
  SetProductValue(L"");
  EXPECT_EQ(GetDataFolder(), documentsNivora_);
  EXPECT_TRUE(IsFolder(documentsNivora_));
}

TEST_F(DataFolderTest, FallsBackToAppDataWhenDocumentsNivoraIsNoFolder) {
  // A file of that name keeps the folder from being created there; Clean deletes it afterwards.
  ASSERT_TRUE(WriteFileBytes(documentsNivora_, Bytes{'x'}));
  EXPECT_EQ(GetDataFolder(), appDataNivora_);
  EXPECT_TRUE(IsFolder(appDataNivora_));
}

}  // namespace
}  // namespace nivora
