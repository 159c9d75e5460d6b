// Downloads one URL to a file with HttpDownloadToFile and prints the figures the
// benchmark script compares: bytes, seconds, throughput and the process's peak
// working set (which must not grow with the file's size).
//   download_bench.exe URL WINDOWS_PATH
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/common/process_memory.h"
#include "common/files.h"
#include "net/http_download_to_file.h"

namespace {

// Stands in for the install service: takes every report and keeps the last one.
class LastProgress : public nivora::IHttpDownloadToFileCalback {
 public:
  void OnDownloadProgress(int32_t percent, int64_t downloaded, int64_t total, int32_t,
                          const std::wstring&) override {
    percent_ = percent;
    downloaded_ = downloaded;
    ++reports_;
  }
  int64_t reports_ = 0;
  int64_t downloaded_ = 0;
  int32_t percent_ = 0;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: download_bench URL FILE\n");
    return 2;
  }
  const std::wstring target = argv[2];
  DeleteFileW(target.c_str());
  DeleteFileW((target + L".temp").c_str());

  LastProgress progress;
  nivora::HttpDownloadToFile download(&progress, argv[1], target, L"bench");
  const auto start = std::chrono::steady_clock::now();
  const int32_t result = download.Perform();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (result != nivora::kDownloadComplete) {
    std::fprintf(stderr, "download failed (%d): %s\n", result, download.ErrorText().c_str());
    return 1;
  }
  const int64_t bytes = nivora::FileSizeOf(target);
  std::printf("bytes=%lld seconds=%.3f mib_per_s=%.1f reports=%lld last_percent=%d "
              "peak_working_set=%zu\n",
              static_cast<long long>(bytes), seconds, bytes / seconds / 1048576.0,
              static_cast<long long>(progress.reports_), progress.percent_, nivora::PeakWorkingSet());
  return 0;
}
