// Unpacks one archive with all_test_7z::ExtractArchiveFile and prints the figures the
// benchmark script compares: seconds and the process's peak working set (which must not
// grow with the archive's size: items stream straight into their files).
//   extract_bench.exe ARCHIVE DESTINATION
// The extractor's item traces go to standard output; the figures go to standard error.
#include <windows.h>

#include <chrono>
#include <cstdio>

#include "archive/all_test_7z.h"
#include "bench/common/process_memory.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: extract_bench ARCHIVE DESTINATION\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const bool extracted = all_test_7z().ExtractArchiveFile(argv[1], argv[2]);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fflush(stdout);
  if (!extracted) {
    std::fprintf(stderr, "extraction failed\n");
    return 1;
  }
  std::fprintf(stderr, "seconds=%.3f peak_working_set=%zu\n", seconds, nivora::PeakWorkingSet());
  return 0;
}
