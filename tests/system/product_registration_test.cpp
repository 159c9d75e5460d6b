/*
 * Runs RegisterProduct against real registry keys and a real desktop shortcut, then reads both
 * back. The flags in facts_ choose the path: legacyFound asks for the old records to be cleared
 * first, previousFound for an update in place, and autoStart for the Run value to be written or
 * removed. The base fixture clears the product's records before and after each test, so whatever a
 * test finds was either planted by it or written by RegisterProduct.
 */
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include "common/files.h"
#include "record_keys_fixture.h"
#include "shortcut_reader.h"
#include "support/test_env.h"
#include "system/desktop_shortcut.h"
#include "system/product_registration.h"

namespace nivora {
namespace {

using testrecords::k32BitView;
using testrecords::KeyExists;
using testrecords::ReadRaw;

const std::wstring kEntry = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\nivora";
const std::wstring kProduct = L"SOFTWARE\\nivora";
const std::wstring kRun = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kMenu = L"Directory\\Background\\shell\\nivora";

class ProductRegistrationTest : public testrecords::RecordKeysTest {
 protected:
  void SetUp() override {
    // This override hides the base version, so the clearing of old records has to be called by
    // hand.
    RecordKeysTest::SetUp();
    // Shell links are COM objects, so the thread needs COM before a shortcut is written or read.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    facts_.installDir = testenv::ScratchFolder() + L"\\registration\\Nivora";
    facts_.resourceDir = testenv::ScratchFolder() + L"\\registration\\NivoraResource";
    facts_.version = L"2.0.5";
  }
  void TearDown() override {
    CoUninitialize();
    RecordKeysTest::TearDown();
  }

  // What an older-generation installation leaves behind.
  void PlantLegacyRecords() {
    ASSERT_TRUE(testrecords::CreateKeyWithValue(HKEY_LOCAL_MACHINE, kEntry, L"DisplayVersion",
                                                L"1.9.3", k32BitView));
    // Registration writes DisplayVersion again, so that value cannot show whether the old key was
    // deleted or just overwritten. This extra one can, because nothing puts it back.
    ASSERT_TRUE(testrecords::CreateKeyWithValue(HKEY_LOCAL_MACHINE, kEntry, L"LegacyOnly", L"old",
                                                k32BitView));
    ASSERT_TRUE(testrecords::CreateKeyWithValue(HKEY_CURRENT_USER, kRun, L"nivora",
                                                L"C:\\Old\\Portal.exe", k32BitView));
    // Creating the command subkey creates the menu key above it too, so the removal has to cope
    // with a key that has children.
    ASSERT_TRUE(testrecords::CreateKeyWithValue(HKEY_CLASSES_ROOT, kMenu + L"\\command", L"",
                                                L"C:\\Old\\menu.exe", k32BitView));
    // Three plain bytes are no valid link, so a shortcut that loads afterwards must have been
    // written anew.
    ASSERT_TRUE(WriteFileBytes(DesktopShortcutPath(), Bytes{'o', 'l', 'd'}));
  }

  std::wstring Launcher() const { return facts_.installDir + L"\\Portal.exe"; }
  // GoogleTest builds a new fixture object for each test, so flags set in one test do not reach
  // the next.
  InstallFacts facts_;
};

TEST_F(ProductRegistrationTest, LegacyRecordsGoBeforeTheNewOnesAreWritten) {
  PlantLegacyRecords();
  facts_.legacyFound = true;
  // With auto start off no new Run value is written, which leaves the removal of the old one
  // visible.
  facts_.autoStart = false;
  RegisterProduct(facts_);

  EXPECT_FALSE(ReadRaw(HKEY_LOCAL_MACHINE, kEntry, L"LegacyOnly", k32BitView).found);
  EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, kEntry, L"DisplayVersion", k32BitView).Text(), L"2.0.5");
  EXPECT_FALSE(ReadRaw(HKEY_CURRENT_USER, kRun, L"nivora", k32BitView).found);
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kMenu, k32BitView));
  // The old file was replaced by a real link to the new launcher.
  testshortcut::Shortcut link = testshortcut::ReadShortcut(DesktopShortcutPath());
  ASSERT_TRUE(link.loaded);
  EXPECT_EQ(link.target, Launcher());
}

TEST_F(ProductRegistrationTest, CurrentInstallationIsRegisteredInPlace) {
  // This value survives only if the existing key is updated without being deleted first.
  ASSERT_TRUE(testrecords::CreateKeyWithValue(HKEY_LOCAL_MACHINE, kEntry, L"KeptValue", L"kept",
                                              k32BitView));
  ASSERT_TRUE(testrecords::CreateKeyWithValue(HKEY_CLASSES_ROOT, kMenu, L"", L"not ours to touch",
                                              k32BitView));
  facts_.previousFound = true;
  RegisterProduct(facts_);

  EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, kEntry, L"KeptValue", k32BitView).Text(), L"kept");
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kMenu, k32BitView));
  // InstallLocation ends in a backslash, while installDir under the product key holds the same
  // folder without one.
  EXPECT_EQ(ReadRaw(HKEY_LOCAL_MACHINE, kEntry, L"InstallLocation", k32BitView).Text(),
            facts_.installDir + L"\\");
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, kProduct, L"installDir", k32BitView).Text(),
            facts_.installDir);
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, kProduct, L"installBiZhiDir", k32BitView).Text(),
            facts_.resourceDir);
  EXPECT_TRUE(ReadRaw(HKEY_CURRENT_USER, kProduct, L"NivoraAppData", k32BitView).found);
  // The test leaves autoStart at its default, and that default must produce the Run value.
  EXPECT_EQ(ReadRaw(HKEY_CURRENT_USER, kRun, L"nivora", k32BitView).Text(), Launcher());
  testshortcut::Shortcut link = testshortcut::ReadShortcut(DesktopShortcutPath());
  ASSERT_TRUE(link.loaded);
  EXPECT_EQ(link.target, Launcher());
  EXPECT_EQ(link.iconPath, Launcher());
}

TEST_F(ProductRegistrationTest, AutoStartOffRemovesAnEarlierRunValue) {
  ASSERT_TRUE(testrecords::CreateKeyWithValue(HKEY_CURRENT_USER, kRun, L"nivora", Launcher(),
                                              k32BitView));
  // Neither found flag is set, so the Run value has to go because of autoStart alone, not through
  // the clearing of legacy records.
  facts_.autoStart = false;
  RegisterProduct(facts_);
  EXPECT_FALSE(ReadRaw(HKEY_CURRENT_USER, kRun, L"nivora", k32BitView).found);
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kEntry, k32BitView));
}

}  // namespace
}  // namespace nivora
