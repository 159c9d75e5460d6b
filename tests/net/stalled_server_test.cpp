// A server that stops sending: GET, HEAD and the download give up after libcurl's
// low-speed limit (60 seconds without a byte) instead of waiting forever. The three
// run side by side so the suite waits for the limit once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/files.h"
#include "net/http_download_to_file.h"
#include "net/http_get_to_memory.h"
#include "net/http_head.h"
#include "sample_bytes.h"
#include "server/test_server_client.h"
#include "support/test_env.h"

namespace {

using testserver::FaultUrl;

TEST(StalledServerTest, TransfersGiveUpAndTheDownloadKeepsItsPartialFile) {
  const std::string package = nettest::SampleBytes(512 * 1024, 3);
  ASSERT_TRUE(testserver::PutFile(L"pkg.bin", package));
  const std::wstring target = testenv::ScratchFolder() + L"\\stalled\\pkg.bin";

  bool getOk = true;
  std::string getError;
  std::vector<char> getBody;
  int64_t headLength = 0;
  int32_t downloadResult = -1;
  std::string downloadError;

  std::vector<std::thread> transfers;
  transfers.emplace_back([&] {
    nivora::HttpGetToMemory get(FaultUrl(L"stall=1000", L"/pkg.bin"), &getBody);
    getOk = get.Perform();
    getError = get.ErrorText();
  });
  transfers.emplace_back([&] {
    // Silent before the status line: a HEAD has no body to stall in.
    headLength = nivora::HttpHead(FaultUrl(L"delay=600", L"/pkg.bin")).GetContentLength();
  });
  transfers.emplace_back([&] {
    nivora::HttpDownloadToFile download(nullptr, FaultUrl(L"stall=70000", L"/pkg.bin"), target,
                                        L"package");
    downloadResult = download.Perform();
    downloadError = download.ErrorText();
  });
  for (std::thread& transfer : transfers) transfer.join();

  const std::string timedOut = "httpcode:200, CURLcode:28,";
  EXPECT_FALSE(getOk);
  EXPECT_EQ(getError, timedOut);
  EXPECT_EQ(getBody.size(), 1000u);
  EXPECT_EQ(headLength, -1);
  EXPECT_EQ(downloadResult, nivora::kDownloadFailed);
  EXPECT_EQ(downloadError, timedOut);
  // What arrived stays for the wizard's retry to resume.
  nivora::Bytes partial = nivora::ReadFileBytes(target + L".temp");
  EXPECT_EQ(std::string(partial.begin(), partial.end()), package.substr(0, 70000));
}

}  // namespace
