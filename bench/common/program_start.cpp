/*
 * Wraps a benchmark's body, passed in as run, with the checks and set-up it needs; the body's exit
 * code is handed through unchanged.
 */
#include "bench/common/program_start.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>

#include "bench/common/product_state.h"

namespace nivora {

int RunOnFreshProduct(int argc, wchar_t** argv, std::initializer_list<int> argumentCounts,
                      const char* usage, const std::function<int()>& run) {
  // argc includes the program's name, so each permitted count must be at least 3 for argv[1] and
  // argv[2] to exist.
  if (std::find(argumentCounts.begin(), argumentCounts.end(), argc) == argumentCounts.end()) {
    std::fprintf(stderr, "%s\n", usage);
    return 2;
  }
  if (!ResetProductState(argv[1], argv[2])) {
    std::fprintf(stderr, "cannot prepare the data folder\n");
    return 1;
  }
  return run();
}

int RunWithCom(const std::function<int()>& run) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // COM objects that run() creates must be released before it returns, because COM is shut down
  // right after.
  const int exitCode = run();
  CoUninitialize();
  return exitCode;
}

}  // namespace nivora
