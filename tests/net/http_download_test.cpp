// HttpDownloadToFile against the test server on loopback, through the real libcurl:
// resume, progress, failures and what each leaves on disk.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/files.h"
#include "common/text.h"
#include "net/http_download_to_file.h"
#include "progress_recorder.h"
#include "sample_bytes.h"
#include "server/test_server_client.h"
#include "support/test_env.h"

namespace {

using nettest::ProgressRecorder;
using nettest::ProgressReport;
using testserver::FaultUrl;
using testserver::Url;

const std::string kPackage = nettest::SampleBytes(1024 * 1024, 7);
// Must stay below kPackage: dynamic initialisation within one source file follows the order of
// definition, and this reads the finished string. It is signed and 64 bits wide like the figures
// in ProgressReport.
const int64_t kPackageSize = static_cast<int64_t>(kPackage.size());

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string FileText(const std::wstring& path) {
  nivora::Bytes bytes = nivora::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::wstring& path, const std::string& text) {
  ASSERT_TRUE(nivora::WriteFileBytes(path, nivora::Bytes(text.begin(), text.end())));
}

// Every report covers the whole file, from the resume offset on, with the percent
// derived from its own figures.
void ExpectReportsCoverWholeFile(const std::vector<ProgressReport>& reports, int64_t offset) {
  // Starting from the resume offset makes the first report count the bytes already on disk: after
  // resuming at 300000, a first report of 0 fails the check below.
  int64_t previous = offset;
  for (const ProgressReport& report : reports) {
    EXPECT_EQ(report.total, kPackageSize);
    EXPECT_GE(report.downloaded, previous);
    EXPECT_LE(report.downloaded, kPackageSize);
    // The percent is cut, not rounded: 300000 of 1048576 bytes is 28.6 and must be reported as 28,
    // so 100 appears once the last byte is there.
    EXPECT_EQ(report.percent, static_cast<int32_t>(static_cast<double>(report.downloaded) /
                                                   static_cast<double>(report.total) * 100.0));
    EXPECT_EQ(report.tag, 0);
    EXPECT_EQ(report.name, L"package");
    previous = report.downloaded;
  }
}

// Gives each test a target path and a listener of its own around one served package. Tests that
// count requests use an address of their own, while those on the shared /pkg.bin look at the last
// recorded request.
class HttpDownloadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(testserver::PutFile(L"pkg.bin", kPackage)); }

  // The test's name becomes its folder, so a partial file left by one test is not resumed by
  // another.
  void SetUp() override {
    const std::wstring name = nivora::Utf8ToWide(
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    target_ = testenv::ScratchFolder() + L"\\" + name + L"\\pkg.bin";
    partial_ = target_ + L".temp";
  }

  // Each call builds a new downloader, so a second call in the same test picks up from the first
  // through the files on disk. The recorder is shared, and its reports add up until a test clears
  // them.
  int32_t Download(const std::wstring& url, std::string* errorText = nullptr) {
    nivora::HttpDownloadToFile download(&recorder_, url, target_, L"package");
    int32_t result = download.Perform();
    if (errorText != nullptr) *errorText = download.ErrorText();
    return result;
  }

  std::wstring target_;
  // Derived from target_ once in SetUp; a test that changes target_ later leaves this at the old
  // path.
  std::wstring partial_;
  ProgressRecorder recorder_;
};

TEST_F(HttpDownloadTest, FreshDownloadReplacesTheFileAndReportsProgress) {
  WriteText(target_, "an older copy");
  std::string errorText;
  ASSERT_EQ(Download(Url(L"/pkg.bin"), &errorText), nivora::kDownloadComplete);
  EXPECT_EQ(errorText, "");
  EXPECT_EQ(FileText(target_), kPackage);
  EXPECT_FALSE(Exists(partial_));
  ASSERT_FALSE(recorder_.reports.empty());
  ExpectReportsCoverWholeFile(recorder_.reports, 0);
  EXPECT_EQ(recorder_.reports.back().downloaded, kPackageSize);
  EXPECT_EQ(recorder_.reports.back().percent, 100);
  EXPECT_EQ(testserver::RecordedRequestsTo("/pkg.bin").back().Header("Range"), "");
}

TEST_F(HttpDownloadTest, ResumesFromThePartialFile) {
  const size_t kept = 300000;
  ASSERT_TRUE(testserver::PutFile(L"resume.bin", kPackage));
  WriteText(partial_, kPackage.substr(0, kept));
  ASSERT_EQ(Download(Url(L"/resume.bin")), nivora::kDownloadComplete);
  EXPECT_EQ(FileText(target_), kPackage);
  auto requests = testserver::RecordedRequestsTo("/resume.bin");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header("Range"), "bytes=" + std::to_string(kept) + "-");
  EXPECT_EQ(requests[0].version, "HTTP/1.1");
  ASSERT_FALSE(recorder_.reports.empty());
  ExpectReportsCoverWholeFile(recorder_.reports, static_cast<int64_t>(kept));
  EXPECT_EQ(recorder_.reports.back().downloaded, kPackageSize);
}

struct FailedStatusCase {
  const char* what;
  std::wstring url;
  std::string partialBefore;  // nothing: no partial file at the start
  std::string errorText;
};

TEST_F(HttpDownloadTest, ErrorStatusKeepsThePageOutOfTheFile) {
  const FailedStatusCase cases[] = {
      {"404, new download", FaultUrl(L"status=404,page=no%20such%20package", L"/pkg.bin"), "",
       "httpcode:404, CURLcode:0,no such package"},
      {"503 without page, new download", FaultUrl(L"status=503,page=", L"/pkg.bin"), "",
       "httpcode:503, CURLcode:0,"},
      // libcurl fails an answer to a range request that lacks Content-Range as soon as
      // the headers end, before any of the page arrives.
      {"404, resumed download", FaultUrl(L"status=404,page=no%20such%20package", L"/pkg.bin"),
       kPackage.substr(0, 1000), "httpcode:404, CURLcode:33,"},
  };
  for (const FailedStatusCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one path, and what the previous case left would become the next one's
    // starting point. On the first round there is nothing to delete, so the result is ignored.
    DeleteFileW(partial_.c_str());
    if (!c.partialBefore.empty()) WriteText(partial_, c.partialBefore);
    std::string errorText;
    EXPECT_EQ(Download(c.url, &errorText), nivora::kDownloadFailed);
    EXPECT_EQ(errorText, c.errorText);
    // The partial file is there even after a refused new download, but empty; a resumed one keeps
    // its 1000 bytes, with no page appended.
    EXPECT_TRUE(Exists(partial_));
    EXPECT_EQ(FileText(partial_), c.partialBefore);
    EXPECT_FALSE(Exists(target_));
  }
}

TEST_F(HttpDownloadTest, RedirectToA404PageFailsLikeThePage) {
  // The final response's status counts: the page is neither the file nor its start.
  std::string errorText;
  EXPECT_EQ(Download(FaultUrl(L"redirect", L"/_fault/status=404,page=not%20here/pkg.bin"), &errorText),
            nivora::kDownloadFailed);
  EXPECT_EQ(errorText, "httpcode:404, CURLcode:0,not here");
  EXPECT_FALSE(Exists(target_));
  EXPECT_EQ(FileText(partial_), "");
}

TEST_F(HttpDownloadTest, FailedRenameKeepsTheWholePartialFileForTheNextAttempt) {
  ASSERT_TRUE(testserver::PutFile(L"rename.bin", kPackage));
  // A folder in the file's place: the final rename cannot replace it.
  ASSERT_TRUE(nivora::CreateFolderTree(target_ + L"\\in the way"));
  std::string errorText;
  EXPECT_EQ(Download(Url(L"/rename.bin"), &errorText), nivora::kDownloadFailed);
  EXPECT_EQ(errorText, "can't rename file");
  EXPECT_EQ(FileText(partial_), kPackage);

  // The next attempt finds the partial file whole (416) and only renames it.
  ASSERT_TRUE(nivora::DeletePath(target_));
  EXPECT_EQ(Download(Url(L"/rename.bin"), &errorText), nivora::kDownloadComplete);
  EXPECT_EQ(errorText, "");
  EXPECT_EQ(FileText(target_), kPackage);
  EXPECT_FALSE(Exists(partial_));
  auto requests = testserver::RecordedRequestsTo("/rename.bin");
  ASSERT_EQ(requests.size(), 2u);
  // A whole partial file asks from one past its last byte: bytes=1048576-, while the last valid
  // offset is 1048575. The server has nothing to send, and the downloader takes that answer as
  // complete.
  EXPECT_EQ(requests[1].Header("Range"), "bytes=" + std::to_string(kPackage.size()) + "-");
}

TEST_F(HttpDownloadTest, NoContentLengthCompletesWithoutProgress) {
  // Without an announced length there is no total to derive a percent from, so the listener is not
  // called, yet the file must be complete.
  ASSERT_EQ(Download(FaultUrl(L"chunked", L"/pkg.bin")), nivora::kDownloadComplete);
  EXPECT_EQ(FileText(target_), kPackage);
  EXPECT_TRUE(recorder_.reports.empty());
}

TEST_F(HttpDownloadTest, ServerIgnoringRangeDiscardsThePartialFile) {
  WriteText(partial_, kPackage.substr(0, 5000));
  std::string errorText;
  ASSERT_EQ(Download(FaultUrl(L"norange", L"/pkg.bin"), &errorText), nivora::kDownloadFailed);
  // Status 200 to a range request means that the answer starts at byte 0. Appending it after the
  // 5000 kept bytes would spoil the file, so libcurl stops with code 33, its range error.
  EXPECT_EQ(errorText, "httpcode:200, CURLcode:33,");
  // Resuming against this server can never work: the next attempt starts afresh.
  EXPECT_FALSE(Exists(partial_));
  EXPECT_FALSE(Exists(target_));

  ASSERT_EQ(Download(FaultUrl(L"norange", L"/pkg.bin")), nivora::kDownloadComplete);
  EXPECT_EQ(FileText(target_), kPackage);
  auto requests = testserver::RecordedRequestsTo("/_fault/norange/pkg.bin");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("Range"), "bytes=5000-");
  EXPECT_EQ(requests[1].Header("Range"), "");
}

TEST_F(HttpDownloadTest, DroppedConnectionKeepsThePartialFileForTheRetry) {
  std::string errorText;
  ASSERT_EQ(Download(FaultUrl(L"drop=200000", L"/pkg.bin"), &errorText), nivora::kDownloadFailed);
  // Code 18 is libcurl's partial-file error: the connection closed after 200000 of the announced
  // 1048576 bytes, although the status was 200.
  EXPECT_EQ(errorText, "httpcode:200, CURLcode:18,");
  EXPECT_EQ(FileText(partial_), kPackage.substr(0, 200000));
  EXPECT_FALSE(Exists(target_));

  // The first attempt's reports may start below 200000 and would then fail the check from that
  // offset.
  recorder_.reports.clear();
  ASSERT_EQ(Download(Url(L"/pkg.bin")), nivora::kDownloadComplete);
  EXPECT_EQ(FileText(target_), kPackage);
  // The retry uses another address than the dropped download; resuming goes by the target path,
  // not by the address.
  EXPECT_EQ(testserver::RecordedRequestsTo("/pkg.bin").back().Header("Range"), "bytes=200000-");
  ExpectReportsCoverWholeFile(recorder_.reports, 200000);
}

TEST_F(HttpDownloadTest, AbortFlagRaisedBeforehandCancelsTheNextDownloadOnce) {
  // The flag is raised with no download running and stays up until the next Perform takes it. The
  // partial file is still created, but no progress is reported.
  nivora::CancelDownload();
  std::string errorText;
  ASSERT_EQ(Download(Url(L"/pkg.bin"), &errorText), nivora::kDownloadCancelled);
  EXPECT_EQ(errorText, "");
  EXPECT_TRUE(recorder_.reports.empty());
  EXPECT_TRUE(Exists(partial_));
  EXPECT_FALSE(Exists(target_));
  // The flag was consumed.
  ASSERT_EQ(Download(Url(L"/pkg.bin")), nivora::kDownloadComplete);
  EXPECT_EQ(FileText(target_), kPackage);
}

TEST_F(HttpDownloadTest, AbortDuringTransferKeepsWhatArrived) {
  recorder_.onReport = [](const ProgressReport& report) {
    // Waiting for a figure above 0 makes sure that some bytes arrived before the cancel, which the
    // size check below relies on.
    if (report.downloaded > 0) nivora::CancelDownload();
  };
  ASSERT_EQ(Download(FaultUrl(L"throttle=400000", L"/pkg.bin")), nivora::kDownloadCancelled);
  const int64_t kept = nivora::FileSizeOf(partial_);
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, kPackageSize);
  EXPECT_EQ(FileText(partial_), kPackage.substr(0, static_cast<size_t>(kept)));

  // Left in place, the callback would cancel the retry as well.
  recorder_.onReport = nullptr;
  ASSERT_EQ(Download(Url(L"/pkg.bin")), nivora::kDownloadComplete);
  EXPECT_EQ(FileText(target_), kPackage);
}

TEST_F(HttpDownloadTest, CreatesMissingFolders) {
  target_ = testenv::ScratchFolder() + L"\\nested\\deeper\\still\\pkg.bin";
  ASSERT_EQ(Download(Url(L"/pkg.bin")), nivora::kDownloadComplete);
  EXPECT_EQ(FileText(target_), kPackage);
}

// An address longer than libcurl takes is an option it refuses: the download fails at
// once with libcurl's message.
TEST_F(HttpDownloadTest, ARefusedOptionFailsTheDownloadWithLibcurlsMessage) {
  std::string errorText;
  EXPECT_EQ(Download(Url(L"/refused/") + std::wstring(8000001, L'a'), &errorText),
            nivora::kDownloadFailed);
  EXPECT_EQ(errorText, "httpcode:0, CURLcode:43,A libcurl function was given a bad argument");
  EXPECT_FALSE(Exists(target_));
}

TEST_F(HttpDownloadTest, PartialFileThatCannotBeOpenedFailsBeforeAnyRequest) {
  const std::wstring blocker = testenv::ScratchFolder() + L"\\a_file";
  // With a file where the parent folder should be, the folder cannot be made nor the partial file
  // opened.
  WriteText(blocker, "not a folder");
  target_ = blocker + L"\\pkg.bin";
  nivora::HttpDownloadToFile download(nullptr, Url(L"/unopenable.bin"), target_, L"package");
  EXPECT_EQ(download.Perform(), nivora::kDownloadFailed);
  EXPECT_EQ(download.ErrorText(), "can't open file");
  // The address is used by this test alone, so an empty list shows that the file is opened before
  // a request goes out.
  EXPECT_TRUE(testserver::RecordedRequestsTo("/unopenable.bin").empty());
}

}  // namespace
