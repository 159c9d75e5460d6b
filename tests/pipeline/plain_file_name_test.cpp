// File names taken from manifest addresses, for the extra files in the data folder and
// for the files of the unpacked embedded package.
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "engine/local_package.h"
#include "engine/plain_file_name.h"

namespace nivora {
namespace {

// A single table drives both tests: each address is paired with the name that has to come out of
// it, and the second test reuses the same pairs to check the full path built from that name. An
// address without a usable file name is paired with an empty one.
struct NameCase {
  const wchar_t* address;
  const wchar_t* name;  // empty: refused
};

// Slash and backslash both end a folder part, so a/b\c/d.json gives d.json. A device name is
// refused in either letter case and with an extension, as con.json shows, while console.json and
// COM10 pass.
const NameCase kNameCases[] = {
    {L"http://h/install/cfg/portal_config.json", L"portal_config.json"},
    {L"portal_config.json", L"portal_config.json"},
    {L"C:\\Temp\\NivoraLocalInstallUnzipPackage\\dock.ini", L"dock.ini"},
    {L"http://h/cfg/evil\\..\\..\\escape.json", L"escape.json"},
    {L"http://h/cfg/a/b\\c/d.json", L"d.json"},
    {L"http://h/cfg/name with blanks.json", L"name with blanks.json"},
    {L"http://h/cfg/..hidden", L"..hidden"},
    {L"http://h/cfg/", L""},
    {L"", L""},
    {L"http://h/cfg/.", L""},
    {L"http://h/cfg/..", L""},
    {L"http://h/cfg\\..", L""},
    {L"http://h/cfg/...", L""},
    {L"http://h/cfg/. .", L""},
    {L"http://h/cfg/x.json:stream", L""},
    {L"C:evil.dll", L""},
    {L"http://h/cfg/NUL", L""},
    {L"http://h/cfg/con.json", L""},
    {L"http://h/cfg/Com1.txt", L""},
    {L"http://h/cfg/LPT9", L""},
    {L"http://h/cfg/console.json", L"console.json"},
    {L"http://h/cfg/COM10", L"COM10"},
};

TEST(PlainFileNameOf, TakesTheLastNameAndRefusesNamesThatLeaveTheFolder) {
  for (const NameCase& c : kNameCases) {
    EXPECT_EQ(PlainFileNameOf(c.address), c.name) << WideToUtf8(c.address);
  }
}

TEST(LocalPackagePath, StaysInsideTheUnpackedFolder) {
  const std::wstring folder = L"C:\\Temp\\NivoraLocalInstallUnzipPackage";
  for (const NameCase& c : kNameCases) {
    // For a refused address the expected path is the folder plus a bare backslash, which names no
    // file.
    EXPECT_EQ(LocalPackagePath(folder, c.address), folder + L"\\" + c.name)
        << WideToUtf8(c.address);
  }
}

}  // namespace
}  // namespace nivora
