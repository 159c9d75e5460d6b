// A download onto a disk that fills up: the short write fails the transfer with
// libcurl's write error and what was written stays in the partial file. The disk is
// a 1 MiB tmpfs mapped as a Wine drive by mount_small_disk.sh.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/files.h"
#include "common/text.h"
#include "net/http_download_to_file.h"
#include "sample_bytes.h"
#include "server/test_server_client.h"
#include "support/prerequisite.h"
#include "support/test_env.h"

namespace {

std::string SmallDiskMarker() {
  nivora::Bytes text = nivora::ReadFileBytes(testenv::ScratchFolder() + L"\\small_disk.txt");
  std::string marker(text.begin(), text.end());
  while (!marker.empty() && (marker.back() == '\n' || marker.back() == '\r')) marker.pop_back();
  return marker;
}

TEST(DiskFullTest, ShortWriteFailsTheDownloadAndKeepsWhatWasWritten) {
  const std::string drive = SmallDiskMarker();
  if (drive.size() != 2 || drive[1] != ':') SKIP_WITHOUT_PREREQUISITE("no small disk: " << drive);

  const std::string package = nettest::SampleBytes(3 * 1024 * 1024, 5);
  ASSERT_TRUE(testserver::PutFile(L"big.bin", package));
  const std::wstring target = nivora::Utf8ToWide(drive) + L"\\packages\\big.bin";
  nivora::HttpDownloadToFile download(nullptr, testserver::Url(L"/big.bin"), target, L"big");
  EXPECT_EQ(download.Perform(), nivora::kDownloadFailed);
  EXPECT_EQ(download.ErrorText(), "httpcode:200, CURLcode:23,");

  const int64_t kept = nivora::FileSizeOf(target + L".temp");
  EXPECT_GT(kept, 0);
  EXPECT_LE(kept, 1024 * 1024);
  nivora::Bytes partial = nivora::ReadFileBytes(target + L".temp");
  EXPECT_EQ(std::string(partial.begin(), partial.end()), package.substr(0, partial.size()));
  EXPECT_EQ(GetFileAttributesW(target.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
