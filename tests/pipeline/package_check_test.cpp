// The MD5 check of packages against the Linux md5sum of files around the reading
// block's size.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "engine/package_check.h"
#include "support/test_env.h"

namespace nivora {
namespace {

std::wstring CheckFile(const std::string& name) {
  return testenv::ScratchFolder() + L"\\check_files\\" + Utf8ToWide(name);
}

struct Listed {
  std::string md5;
  std::string name;
};

// The >> operator splits at whitespace, so each entry is one hash and one name, and a file name
// containing a space would shift every later pair. Empty text gives an empty list, which the tests
// catch by checking the size first.
std::vector<Listed> Md5List() {
  Bytes bytes = ReadFileBytes(CheckFile("md5sums.txt"));
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::vector<Listed> listed;
  Listed entry;
  while (lines >> entry.md5 >> entry.name) listed.push_back(entry);
  return listed;
}

// The result points into listed or at a static empty entry, so the list must outlive it and must
// not be a temporary. An unknown name yields an empty md5 and raises no failure here.
const Listed& Find(const std::vector<Listed>& listed, const std::string& name) {
  static const Listed none;
  for (const Listed& file : listed) {
    if (file.name == name) return file;
  }
  return none;
}

std::wstring Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return Utf8ToWide(text);
}

TEST(IsMd5Text, WantsThirtyTwoHexDigitsInEitherCase) {
  struct Case {
    const wchar_t* text;
    bool md5;
  };
  // The rejected rows miss the length by one on either side or keep 32 characters with one wrong
  // at the start, middle or end. The trailing space shows that the text is not trimmed before the
  // check.
  const Case cases[] = {
      {L"d41d8cd98f00b204e9800998ecf8427e", true},
      {L"D41D8CD98F00B204E9800998ECF8427E", true},
      {L"d41D8cd98F00b204e9800998ecf8427E", true},
      {L"", false},
      {L"d41d8cd98f00b204e9800998ecf8427", false},    // 31 digits
      {L"d41d8cd98f00b204e9800998ecf8427e0", false},  // 33 digits
      {L"g41d8cd98f00b204e9800998ecf8427e", false},
      {L"d41d8cd98f00b204e9800998ecf8427 ", false},
      {L"d41d8cd98f00b204-9800998ecf8427e", false},
      {L"ｄ41d8cd98f00b204e9800998ecf8427e", false},  // a full-width letter
  };
  for (const Case& c : cases) EXPECT_EQ(IsMd5Text(c.text), c.md5) << WideToUtf8(c.text);
}

TEST(FileMd5Text, EqualsMd5sum) {
  const std::vector<Listed> listed = Md5List();
  // Without this count an empty list would skip the loop and the comparison would pass without
  // hashing a file.
  ASSERT_EQ(listed.size(), 5u) << "make_check_files.sh has not run";
  for (const Listed& file : listed) {
    EXPECT_EQ(FileMd5Text(CheckFile(file.name)), Utf8ToWide(file.md5)) << file.name;
  }
  EXPECT_EQ(FileMd5Text(CheckFile("missing.bin")), L"");
}

TEST(PackageMatchesMd5, ChecksOnlyWhatTheManifestGives) {
  const std::vector<Listed> listed = Md5List();
  ASSERT_EQ(listed.size(), 5u);
  const Listed& large = Find(listed, "large.bin");
  // A well-formed hash of a different file, so its row fails on the comparison and not on the
  // format.
  const std::wstring other = Utf8ToWide(Find(listed, "block.bin").md5);
  struct Case {
    const char* what;
    std::wstring file;
    std::wstring md5;
    bool matches;
  };
  // Text that is not an MD5 switches the check off, so even a missing package matches; with a
  // proper MD5 a missing package does not.
  const Case cases[] = {
      {"same, lower case", CheckFile(large.name), Utf8ToWide(large.md5), true},
      {"same, upper case", CheckFile(large.name), Upper(large.md5), true},
      {"another file's md5", CheckFile(large.name), other, false},
      {"missing package", CheckFile("missing.bin"), Utf8ToWide(large.md5), false},
      {"no md5", CheckFile(large.name), L"", true},
      {"no md5, missing package", CheckFile("missing.bin"), L"", true},
      {"not an md5", CheckFile(large.name), L"see the release notes", true},
  };
  for (const Case& c : cases) EXPECT_EQ(PackageMatchesMd5(c.file, c.md5), c.matches) << c.what;
}

}  // namespace
}  // namespace nivora
