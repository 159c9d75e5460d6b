/*
 * Calls the functions that write, open and remove the installer's registry records, then reads the
 * results back raw to compare type, byte count and stored characters. The uninstall entry belongs
 * to the machine and is read in the 32-bit view; the product key and the autostart value belong to
 * the user. The tests share fixed key paths, so they depend on the fixture to start without
 * records and to remove them afterwards. CommandValueTest checks the quoting helpers on plain
 * strings and needs no fixture.
 */
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "build_settings.h"
#include "record_keys_fixture.h"
#include "system/registry_records.h"

namespace nivora {
namespace {

using testrecords::k32BitView;
using testrecords::k64BitView;
using testrecords::KeyExists;
using testrecords::RawValue;
using testrecords::ReadRaw;

const std::wstring kEntry = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\nivora";
// kEntry as the registry redirects it for a 32-bit writer. The path already names Wow6432Node, so
// it is read with k64BitView.
const std::wstring kEntryStored =
    L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\nivora";
const std::wstring kProduct = L"SOFTWARE\\nivora";
const std::wstring kRun = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// Used under HKEY_CLASSES_ROOT, unlike the paths above.
const std::wstring kMenu = L"Directory\\Background\\shell\\nivora";

// Gives eight digits with month and day padded by zeros, so 7 March 2024 becomes 20240307. The
// buffer of 16 leaves room for the terminator.
std::wstring DateText(const SYSTEMTIME& t) {
  wchar_t text[16] = {};
  std::swprintf(text, 16, L"%04d%02d%02d", t.wYear, t.wMonth, t.wDay);
  return text;
}

// Local time, not UTC: near midnight the two can name different days, and the recorded date is
// compared with this one.
std::wstring Today() {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  return DateText(now);
}

// Both folders come without a trailing backslash, which matters because some records add one and
// others store the folder as given. The Chinese folder name shows that text outside ASCII survives
// the round trip.
InstallFacts SampleFacts() {
  InstallFacts facts;
  facts.installDir = L"D:\\Apps\\Nivora";
  facts.resourceDir = L"E:\\壁纸\\NivoraResource";
  facts.version = L"2.3.1";
  return facts;
}

// A REG_SZ of exactly these characters. The installer passes twice the character
// count; the system (NT and Wine alike) then keeps the NUL that follows the text in
// the caller's buffer, so a non-empty text is stored with one terminator.
void ExpectText(const RawValue& value, const std::wstring& text, const wchar_t* name) {
  SCOPED_TRACE(name);
  // An ASSERT leaves this helper but not the calling test, so a missing value is reported once and
  // the test goes on to the next one.
  ASSERT_TRUE(value.found);
  EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
  if (text.empty()) {
    // Twice a character count of zero is zero bytes, so not even a terminator is stored.
    EXPECT_EQ(value.bytes, 0u);
    EXPECT_EQ(value.stored, L"");
  } else {
    // For "2.3.1" this is (5 + 1) * 2 = 12 bytes. Appending the character L'\0' makes the NUL part
    // of the expected string; appending the literal L"\0" would add nothing.
    EXPECT_EQ(value.bytes, (text.size() + 1) * 2);
    EXPECT_EQ(value.stored, text + L'\0');
  }
}

class RegistryRecordsTest : public testrecords::RecordKeysTest {};

TEST_F(RegistryRecordsTest, UninstallEntryHoldsEveryValueInTheThirtyTwoBitView) {
  // The day is taken on both sides of the write because midnight may pass between them.
  const std::wstring before = Today();
  ASSERT_TRUE(WriteUninstallEntry(SampleFacts()));
  const std::wstring after = Today();

  struct Expected {
    const wchar_t* name;
    std::wstring text;
  };
  // Icon and uninstall command are built from installDir, while InstallLocation and ResLocation
  // are the two folders with a backslash added.
  const Expected table[] = {
      {L"Publisher", L"Nivora团队"},
      {L"DisplayName", L"Nivora"},
      {L"DisplayIcon", L"D:\\Apps\\Nivora\\Portal.exe"},
      {L"DisplayVersion", L"2.3.1"},
      {L"InstallLocation", L"D:\\Apps\\Nivora\\"},
      {L"ResLocation", L"E:\\壁纸\\NivoraResource\\"},
      {L"UninstallString", L"D:\\Apps\\Nivora\\uninstall.exe"},
      {L"UrlInfoAbout", NIVORA_ABOUT_URL},
  };
  for (const Expected& row : table) {
    ExpectText(ReadRaw(HKEY_LOCAL_MACHINE, kEntry, row.name, k32BitView), row.text, row.name);
    // The same value where a 32-bit installer's write physically lands.
    ExpectText(ReadRaw(HKEY_LOCAL_MACHINE, kEntryStored, row.name, k64BitView), row.text, row.name);
  }
  RawValue date = ReadRaw(HKEY_LOCAL_MACHINE, kEntry, L"InstallDate", k32BitView);
  // If the write spans midnight, say from 20240331 to 20240401, either day is right. A text that
  // is not the later day must equal the earlier one.
  ExpectText(date, date.Text() == after ? after : before, L"InstallDate");
  EXPECT_EQ(date.Text().size(), 8u);
  EXPECT_EQ(std::wstring(NIVORA_ABOUT_URL).find(L"://"), std::wstring::npos);
  // An entry here would mean that the write went to the 64-bit view as well.
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntry, k64BitView));
}

// An empty version still leaves values behind: ExpectText requires them to be found, with zero
// bytes, in both the entry and the product key.
TEST_F(RegistryRecordsTest, MissingVersionIsWrittenAsEmptyText) {
  InstallFacts facts = SampleFacts();
  facts.version.clear();
  ASSERT_TRUE(WriteUninstallEntry(facts));
  ASSERT_TRUE(WriteProductKey(facts));
  ExpectText(ReadRaw(HKEY_LOCAL_MACHINE, kEntry, L"DisplayVersion", k32BitView), L"",
             L"DisplayVersion");
  ExpectText(ReadRaw(HKEY_CURRENT_USER, kProduct, L"ProductVersion", k32BitView), L"",
             L"ProductVersion");
  ExpectText(ReadRaw(HKEY_CURRENT_USER, kProduct, L"UpdateVersion", k32BitView), L"",
             L"UpdateVersion");
}

TEST_F(RegistryRecordsTest, RewritingTheEntryReplacesItsValues) {
  ASSERT_TRUE(WriteUninstallEntry(SampleFacts()));
  InstallFacts moved = SampleFacts();
  moved.installDir = L"C:\\Nivora";
  moved.version = L"2.4.0";
  // The second location is shorter, 10 characters after 15, so the byte count must fall from 32 to
  // 22. A leftover tail of the old text would fail the comparison.
  ASSERT_TRUE(WriteUninstallEntry(moved));
  ExpectText(ReadRaw(HKEY_LOCAL_MACHINE, kEntry, L"InstallLocation", k32BitView), L"C:\\Nivora\\",
             L"InstallLocation");
  ExpectText(ReadRaw(HKEY_LOCAL_MACHINE, kEntry, L"DisplayVersion", k32BitView), L"2.4.0",
             L"DisplayVersion");
}

TEST_F(RegistryRecordsTest, ProductKeyIsCreatedBeforeTheDataFolderValueCanBeWritten) {
  EXPECT_FALSE(WriteDataFolderValue());  // opens only, never creates
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProduct, k32BitView));

  ASSERT_TRUE(WriteProductKey(SampleFacts()));
  // The product key keeps the resource folder as given, whereas ResLocation in the uninstall entry
  // ends in a backslash.
  ExpectText(ReadRaw(HKEY_CURRENT_USER, kProduct, L"installBiZhiDir", k32BitView),
             L"E:\\壁纸\\NivoraResource", L"installBiZhiDir");
  ExpectText(ReadRaw(HKEY_CURRENT_USER, kProduct, L"installDir", k32BitView), L"D:\\Apps\\Nivora",
             L"installDir");
  ExpectText(ReadRaw(HKEY_CURRENT_USER, kProduct, L"ProductVersion", k32BitView), L"2.3.1",
             L"ProductVersion");
  ExpectText(ReadRaw(HKEY_CURRENT_USER, kProduct, L"UpdateVersion", k32BitView), L"2.3.1",
             L"UpdateVersion");

  ASSERT_TRUE(WriteDataFolderValue());
  // The documents folder differs between users and prefixes, so the expected text is built from
  // what the shell reports. FALSE asks the shell not to create the folder.
  wchar_t documents[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, documents, CSIDL_PERSONAL, FALSE));
  ExpectText(ReadRaw(HKEY_CURRENT_USER, kProduct, L"NivoraAppData", k32BitView),
             std::wstring(documents) + L"\\Nivora", L"NivoraAppData");
}

// A program path with a blank is stored quoted, or Windows would try "C:\Program.exe"
// first; read back, either form gives the plain path.
TEST_F(RegistryRecordsTest, CommandValuesAreQuotedWhenThePathHasABlank) {
  struct Case {
    const wchar_t* installDir;
    const wchar_t* run;
    const wchar_t* uninstall;
  };
  const Case cases[] = {
      {L"D:\\Apps\\Nivora", L"D:\\Apps\\Nivora\\Portal.exe", L"D:\\Apps\\Nivora\\uninstall.exe"},
      {L"C:\\Program Files (x86)\\Nivora App", L"\"C:\\Program Files (x86)\\Nivora App\\Portal.exe\"",
       L"\"C:\\Program Files (x86)\\Nivora App\\uninstall.exe\""},
  };
  // Nothing is removed between the cases, so the quoted commands also have to replace the unquoted
  // ones of the first round.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.installDir)));
    InstallFacts facts = SampleFacts();
    facts.installDir = c.installDir;
    ASSERT_TRUE(EnableAutoStart(facts));
    ASSERT_TRUE(WriteUninstallEntry(facts));
    ExpectText(ReadRaw(HKEY_CURRENT_USER, kRun, L"nivora", k32BitView), c.run, L"nivora");
    ExpectText(ReadRaw(HKEY_LOCAL_MACHINE, kEntry, L"UninstallString", k32BitView), c.uninstall,
               L"UninstallString");
    UniqueRegKey entry = OpenRecordKey(HKEY_LOCAL_MACHINE, kUninstallEntryKey);
    ASSERT_TRUE(entry);
    EXPECT_EQ(ReadRecordPath(entry.Get(), L"UninstallString"),
              std::wstring(c.installDir) + L"\\uninstall.exe");
  }

  // Works on the autostart value that the last case of the loop left behind.
  EXPECT_TRUE(DisableAutoStart());
  EXPECT_FALSE(ReadRaw(HKEY_CURRENT_USER, kRun, L"nivora", k32BitView).found);
  EXPECT_FALSE(DisableAutoStart());  // nothing left to delete
}

// What earlier versions stored (unquoted, blanks and all) still reads as its path.
TEST(CommandValueTest, UnquotedPathKeepsOldValuesAndStripsTheQuotes) {
  struct Case {
    const wchar_t* stored;
    const wchar_t* path;
  };
  // Blanks do not end an unquoted path. With an opening quote the path runs to the closing one,
  // which drops the " /S", or to the end of the text when no closing quote follows.
  const Case cases[] = {
      {L"D:\\My Apps\\Nivora\\uninstall.exe", L"D:\\My Apps\\Nivora\\uninstall.exe"},
      {L"\"D:\\My Apps\\Nivora\\uninstall.exe\"", L"D:\\My Apps\\Nivora\\uninstall.exe"},
      {L"\"D:\\My Apps\\Nivora\\uninstall.exe\" /S", L"D:\\My Apps\\Nivora\\uninstall.exe"},
      {L"\"D:\\Unclosed\\uninstall.exe", L"D:\\Unclosed\\uninstall.exe"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.stored)));
    EXPECT_EQ(UnquotedPath(c.stored), c.path);
  }
  EXPECT_EQ(QuotedWhenBlank(L"D:\\Nivora\\Portal.exe"), L"D:\\Nivora\\Portal.exe");
  EXPECT_EQ(UnquotedPath(QuotedWhenBlank(L"D:\\My Apps\\Portal.exe")), L"D:\\My Apps\\Portal.exe");
}

TEST_F(RegistryRecordsTest, UninstallEntryIsRemovedOnlyWithoutSubkeys) {
  // With no entry there is nothing to remove, and that is reported as false.
  EXPECT_FALSE(RemoveUninstallEntry());

  ASSERT_TRUE(WriteUninstallEntry(SampleFacts()));
  EXPECT_TRUE(RemoveUninstallEntry());
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntry, k32BitView));

  ASSERT_TRUE(WriteUninstallEntry(SampleFacts()));
  // The subkey makes the difference to the successful removal above: the entry now has to stay.
  ASSERT_TRUE(testrecords::CreateKeyWithValue(HKEY_LOCAL_MACHINE, kEntry + L"\\Extra", L"x", L"y",
                                              k32BitView));
  EXPECT_FALSE(RemoveUninstallEntry());
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kEntry, k32BitView));
}

TEST_F(RegistryRecordsTest, DesktopMenuIsRemovedWithItsSubkeys) {
  // Creating the command subkey also creates the menu key above it, so the removal must take a key
  // with a child, which RemoveUninstallEntry refuses. The empty name is the key's default value.
  ASSERT_TRUE(testrecords::CreateKeyWithValue(HKEY_CLASSES_ROOT, kMenu + L"\\command", L"",
                                              L"C:\\Old\\NivoraMenu.exe", k32BitView));
  EXPECT_TRUE(RemoveDesktopMenu());
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kMenu, k32BitView));
  EXPECT_FALSE(RemoveDesktopMenu());
}

TEST_F(RegistryRecordsTest, RecordKeysOpenInTheInstallersView) {
  EXPECT_FALSE(OpenRecordKey(HKEY_LOCAL_MACHINE, kUninstallEntryKey));
  ASSERT_TRUE(WriteUninstallEntry(SampleFacts()));
  UniqueRegKey key = OpenRecordKey(HKEY_LOCAL_MACHINE, kUninstallEntryKey);
  ASSERT_TRUE(key);
  // The empty path reads from the opened key itself. No view flag is needed, because the view was
  // settled when the handle was opened.
  EXPECT_EQ(ReadRaw(key.Get(), L"", L"DisplayVersion", 0).Text(), L"2.3.1");
}

}  // namespace
}  // namespace nivora
