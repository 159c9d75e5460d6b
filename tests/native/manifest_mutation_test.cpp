// The manifest mutation suite of tests/fuzz, natively under the sanitizers: the JSON
// reader, the JSON member helpers, the UTF-8 conversion, the list splitting and the
// record builder over mutated manifests, with package files checked to stay in TMPDIR.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "case_watchdog.h"
#include "common/text.h"
#include "fuzz_budget.h"
#include "manifest_case.h"
#include "mutation.h"

namespace nivora {
namespace fuzz {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kDefaultCases = 10000;
constexpr uint64_t kSuiteSeed = 0x6d616e6966657374;  // the Wine suite's cases, natively
constexpr std::chrono::seconds kCaseBound(60);

fs::path ScratchFolder() {
  const char* folder = std::getenv("NIVORA_NATIVE_SCRATCH");
  return fs::path(folder && *folder ? folder : fs::temp_directory_path().string());
}

fs::path MakeUnpackedPackage(const fs::path& folder) {
  fs::create_directories(folder);
  for (size_t i = 0; i < kSeedFileNameCount; ++i) {
    std::ofstream(folder / kSeedFileNames[i], std::ios::binary) << std::string(100 + 37 * i, 'a');
  }
  return folder;
}

TEST(ManifestMutationsNative, NoSanitizerFindingAndPackageFilesStayInTheTemporaryFolder) {
  const fs::path temp = fs::temp_directory_path();  // TMPDIR, which run-native.sh sets
  const fs::path unpacked = MakeUnpackedPackage(ScratchFolder() / "unpacked");
  const PackageSource source(InstallMode::LocalPackage, Utf8ToWide(unpacked.string()));
  const MutationSources sources = ManifestMutationSources();
  const FuzzBudget budget = BudgetFromEnvironment(kDefaultCases, kSuiteSeed);
  ManifestTally tally;
  std::vector<std::string> outside;
  CaseWatchdog watchdog("native manifest mutations", kCaseBound);
  for (uint64_t n = budget.firstCase; n < budget.firstCase + budget.caseCount; ++n) {
    Bytes text = MutatedManifest(sources, budget.seed, n);
    watchdog.Begin(n);
    ManifestResult result = RunManifestCase(text, source);
    watchdog.End();
    tally.Add(result);
    for (const std::wstring& file : PackageFilesOf(result.list)) {
      fs::path path(WideToUtf8(file));
      if (path.parent_path() != temp) outside.push_back("case " + std::to_string(n) + ": " + path.string());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(temp)) fs::remove_all(entry.path());
  }
  std::printf("native manifest mutations (%s): %s; sanitizer findings 0, hangs 0, files outside %zu\n",
              budget.Describe().c_str(), tally.Describe().c_str(), outside.size());
  if (!budget.singleCase) EXPECT_GT(tally.built, 0u);  // one case shows one outcome only
  EXPECT_TRUE(outside.empty()) << testing::PrintToString(outside);
}

}  // namespace
}  // namespace fuzz
}  // namespace nivora
