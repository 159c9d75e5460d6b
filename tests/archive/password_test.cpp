// Encrypted archives: without a password the extraction stops with E_ABORT and says so on
// standard output; with the right one it unpacks, with a wrong one it fails.
#include <gtest/gtest.h>

#include "archive/all_test_7z.h"
#include "archive/sevenzip_extractor.h"
#include "common/files.h"
#include "fixtures.h"
#include "stdout_capture.h"

namespace SevenZip {
namespace {

using archivetest::ArchivePath;
using archivetest::CaseFolder;
using archivetest::FilesOf;
using archivetest::PayloadFolder;

// Extracts without a listener. A null password means that none is given; otherwise the option has
// to outlive the call.
int32_t ExtractWithPassword(const std::wstring& archive, const std::wstring& destination,
                            const PasswordOption* password) {
  SevenZipExtractor extractor;
  extractor.SetArchivePath(ArchivePath(archive));
  return extractor.Extract(destination, nullptr, password);
}

TEST(EncryptedArchive, WithoutPasswordStopsAndSaysSo) {
  const struct {
    const wchar_t* archive;
    bool asksWhileExtracting;  // headers in the clear: the question comes per item
  } cases[] = {{L"encrypted.7z", true}, {L"encrypted.zip", true}, {L"encrypted_headers.7z", false}};
  for (const auto& c : cases) {
    std::wstring destination = CaseFolder(c.archive);
    // The log gets a folder of its own, apart from the destination. The capture has to begin
    // before the extraction, or the message would go to the real standard output.
    archivetest::StdoutCapture capture(CaseFolder(std::wstring(c.archive) + L".log") + L"\\out.txt");
    int32_t result = ExtractWithPassword(c.archive, destination, nullptr);
    // Finishing before the checks puts standard output back, so that failure messages of the test
    // itself are not swallowed by the file.
    std::string output = capture.Finish();
    // Common to all three archives. With encrypted headers only a nonzero result is required,
    // neither a particular code nor the message.
    EXPECT_NE(result, 0) << c.archive;
    if (c.asksWhileExtracting) {
      EXPECT_EQ(result, E_ABORT) << c.archive;
      EXPECT_NE(output.find("Password is not defined"), std::string::npos) << output;
    }
    // The call without a password argument has to report failure for the same archives too.
    EXPECT_FALSE(all_test_7z().ExtractArchiveFile(ArchivePath(c.archive), CaseFolder(L"again")));
  }
}

TEST(EncryptedArchive, RightPasswordUnpacksWrongOneFails) {
  const wchar_t* archives[] = {L"encrypted.7z", L"encrypted.zip", L"encrypted_headers.7z"};
  for (const wchar_t* archive : archives) {
    PasswordOption right{true, L"nivora-secret"};
    std::wstring destination = CaseFolder(std::wstring(L"right_") + archive);
    EXPECT_EQ(ExtractWithPassword(archive, destination, &right), 0) << archive;
    EXPECT_EQ(FilesOf(destination), FilesOf(PayloadFolder())) << archive;
    // Compares one file byte for byte, so that wrongly decrypted content can't pass on its name.
    EXPECT_EQ(nivora::ReadFileBytes(destination + L"\\sub\\blob.bin"),
              nivora::ReadFileBytes(archivetest::PayloadFile(L"sub\\blob.bin")));

    // Uses a fresh folder, so the files unpacked with the right password play no part in this
    // result.
    PasswordOption wrong{true, L"not-the-secret"};
    EXPECT_NE(ExtractWithPassword(archive, CaseFolder(std::wstring(L"wrong_") + archive), &wrong), 0)
        << archive;
  }
}

}  // namespace
}  // namespace SevenZip
