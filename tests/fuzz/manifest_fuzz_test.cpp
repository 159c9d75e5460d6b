// Mutated manifests through the manifest reader and the record builder, in the local
// package mode (the package files lie in a folder of the scratch folder, so no case
// reaches the network): no crash, no hang, and every package file the builder makes
// lies in the installer's package folder inside the temporary folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "case_watchdog.h"
#include "common/files.h"
#include "engine/package_folder.h"
#include "fuzz_budget.h"
#include "manifest_case.h"
#include "mutation.h"
#include "outside_watch.h"
#include "support/test_env.h"

namespace nivora {
namespace fuzz {
namespace {

constexpr uint64_t kDefaultCases = 10000;
constexpr uint64_t kSuiteSeed = 0x6d616e6966657374;  // "manifest"
constexpr std::chrono::seconds kCaseBound(60);

// The user's temporary folder of this test: a folder of the scratch folder, so the
// package files the builder makes are the test's own.
std::wstring RedirectTempFolder(const std::wstring& folder) {
  CreateFolderTree(folder);
  SetEnvironmentVariableW(L"TMP", folder.c_str());
  SetEnvironmentVariableW(L"TEMP", folder.c_str());
  return folder;
}

// The files of the seeds' addresses, where the local package mode looks for them.
std::wstring MakeUnpackedPackage(const std::wstring& folder) {
  CreateFolderTree(folder);
  for (size_t i = 0; i < kSeedFileNameCount; ++i) {
    const char* name = kSeedFileNames[i];
    WriteFileBytes(folder + L'\\' + std::wstring(name, name + strlen(name)),
                   Bytes(100 + 37 * i, static_cast<char>('a' + i)));
  }
  return folder;
}

// Deletes everything the case left in the temporary folder; the count of entries.
size_t EmptyFolder(const std::wstring& folder) {
  std::vector<std::wstring> folders, files;
  ListFolder(folder, folders, files);
  for (const std::wstring& file : files) DeleteFileW(file.c_str());
  for (const std::wstring& sub : folders) DeletePath(sub);
  return folders.size() + files.size();
}

TEST(ManifestMutations, NoCrashNoHangNothingOutsideTheTemporaryFolder) {
  const std::wstring root = testenv::ScratchFolder() + L"\\manifest";
  const std::wstring temp = RedirectTempFolder(root + L"\\user\\temp");
  const PackageSource source(InstallMode::LocalPackage, MakeUnpackedPackage(root + L"\\unpacked"));
  const MutationSources sources = ManifestMutationSources();
  const FuzzBudget budget = BudgetFromEnvironment(kDefaultCases, kSuiteSeed);
  OutsideWatch outside;
  ManifestTally tally;
  std::vector<std::wstring> packageFilesOutside;
  // Packages are named in this process's own package folder, made in the temporary folder.
  const std::wstring packageFolder = PackageFolder();
  ASSERT_TRUE(LiesBelow(temp, packageFolder)) << testing::PrintToString(packageFolder);
  {
    CaseWatchdog watchdog("manifest mutations", kCaseBound);
    for (uint64_t n = budget.firstCase; n < budget.firstCase + budget.caseCount; ++n) {
      Bytes text = MutatedManifest(sources, budget.seed, n);
      if (budget.singleCase) WriteFileBytes(root + L"\\case.json", text);
      watchdog.Begin(n);
      ManifestResult result = RunManifestCase(text, source);
      watchdog.End();
      tally.Add(result);
      for (const std::wstring& file : PackageFilesOf(result.list)) {
        if (!LiesBelow(packageFolder, file) ||
            file.find_first_of(L"\\/", packageFolder.size() + 1) != std::wstring::npos) {
          packageFilesOutside.push_back(L"case " + std::to_wstring(n) + L": " + file);
        }
        DeleteFileW(file.c_str());
      }
      // A record refused on the way keeps its file too; text that did not parse made none.
      if (result.outcome != ManifestOutcome::NotJson) EmptyFolder(temp);
    }
  }
  // What escaped the temporary folder but stayed in the scratch folder.
  std::vector<std::wstring> strays;
  ListFolder(root + L"\\user", strays, strays);
  for (const std::wstring& entry : strays) {
    if (_wcsicmp(entry.c_str(), temp.c_str()) != 0) packageFilesOutside.push_back(entry);
  }
  std::vector<std::wstring> appeared = outside.Appeared();

  std::printf("manifest mutations (%s): %s; crashes 0, hangs 0, files outside %zu\n",
              budget.Describe().c_str(), tally.Describe().c_str(),
              packageFilesOutside.size() + appeared.size());
  EXPECT_EQ(tally.cases, budget.caseCount);
  if (!budget.singleCase) {  // one case shows one outcome only
    EXPECT_GT(tally.built, 0u) << "no mutation kept a usable manifest: the suite tests nothing";
    EXPECT_GT(tally.notJson + tally.refused + tally.libraryErrors, 0u);
  }
  EXPECT_TRUE(packageFilesOutside.empty()) << testing::PrintToString(packageFilesOutside);
  EXPECT_TRUE(appeared.empty()) << testing::PrintToString(appeared);
}

}  // namespace
}  // namespace fuzz
}  // namespace nivora
