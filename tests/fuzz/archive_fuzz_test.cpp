// Mutated 7z, zip, cab and lzma archives (seeds made by 7zz, cabarc and xz before the
// test) through the extractor into a folder of the scratch folder: no crash, no hang,
// nothing written outside the destination and no byte of the files beside it lost.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/all_test_7z.h"
#include "case_watchdog.h"
#include "common/files.h"
#include "fuzz_budget.h"
#include "mutation.h"
#include "outside_watch.h"
#include "sevenzip_checksums.h"
#include "stdout_to_file.h"
#include "support/test_env.h"

namespace nivora {
namespace fuzz {
namespace {

constexpr uint64_t kDefaultCases = 10000;
constexpr uint64_t kSuiteSeed = 0x61726368697665;  // "archive"
constexpr size_t kMaxArchiveBytes = 64 * 1024;
constexpr std::chrono::seconds kCaseBound(60);

std::string Utf16Token(const std::string& ascii) {
  std::string token;
  for (char c : ascii) {
    token += c;
    token += '\0';
  }
  return token;
}

// Path pieces that climb out of a folder, in the single-byte names of zip and cab and
// the UTF-16 names of 7z; lengths and counts on their edges.
MutationSources ArchiveMutationSources(std::vector<Bytes> seeds) {
  MutationSources sources;
  sources.donors = std::move(seeds);
  for (const char* piece : {"../", "..\\", "C:\\", "C:", "\\\\server\\share\\", "\\\\?\\C:\\", "/",
                            "\\", "CON", "aux.txt", ". .\\", "x:stream"}) {
    sources.tokens.push_back(piece);
    sources.tokens.push_back(Utf16Token(piece));
  }
  sources.tokens.push_back(std::string(4, '\xff'));
  sources.tokens.push_back(std::string(8, '\0'));
  sources.tokens.push_back(std::string(300, 'n'));
  return sources;
}

std::vector<Bytes> ReadSeeds(const std::wstring& folder) {
  std::vector<std::wstring> folders, files;
  ListFolder(folder, folders, files);
  std::vector<Bytes> seeds;
  for (const std::wstring& file : files) seeds.push_back(ReadFileBytes(file));
  return seeds;
}

bool IsSevenZip(const Bytes& data) { return data.size() > 2 && data[0] == '7' && data[1] == 'z'; }

// Names in a folder, without the folder.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> folders, files, names;
  ListFolder(folder, folders, files);
  for (auto* list : {&folders, &files}) {
    for (const std::wstring& path : *list) names.push_back(path.substr(folder.size() + 1));
  }
  return names;
}

// Deletes a tree file by file (the shell's delete is slow under Wine); read-only
// attributes that an archive set are cleared first.
void RemoveListedTree(const std::wstring& folder) {
  std::vector<std::wstring> folders, files;
  ListFolder(folder, folders, files);
  for (const std::wstring& file : files) {
    if (!DeleteFileW(file.c_str())) {
      SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(file.c_str());
    }
  }
  for (const std::wstring& sub : folders) RemoveListedTree(sub);
  if (!RemoveDirectoryW(folder.c_str())) {
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(folder.c_str());
  }
}

// True when the folder is gone. The long-path form reaches names that the normal form
// cannot: Wine keeps a folder "empty." that an item created, which a plain path would
// read as "empty".
bool RemoveTree(const std::wstring& folder) {
  RemoveListedTree(L"\\\\?\\" + folder);
  return GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// The place of one run: the destination two folders deep in a zone, with files of
// known content at each level, named like the seed items an escape would write.
class ExtractionZone {
 public:
  explicit ExtractionZone(const std::wstring& root)
      : root_(root), zone_(root + L"\\zone"), box_(zone_ + L"\\box") {
    CreateFolderTree(box_);
    for (const std::wstring& folder : {root_, zone_, box_}) {
      for (const wchar_t* name : {L"readme.txt", L"tool.exe", L"empty.txt"}) {
        EXPECT_TRUE(sentinels_.Plant(folder + L"\\" + name, 257));
      }
    }
  }

  std::wstring Destination() const { return box_ + L"\\dest" + std::to_wstring(generation_); }

  // Entries that are neither the zone's own nor the destination: written outside it.
  std::vector<std::wstring> Strays(const std::vector<std::wstring>& allowedInRoot) const {
    std::vector<std::wstring> strays;
    Collect(root_, allowedInRoot, strays);
    Collect(zone_, {L"box"}, strays);
    std::vector<std::wstring> destinations;
    for (int g = 0; g <= generation_; ++g) destinations.push_back(L"dest" + std::to_wstring(g));
    Collect(box_, destinations, strays);
    return strays;
  }

  // Removes the destination; a destination that cannot be removed is abandoned for a
  // fresh one (false), so the next case starts empty all the same.
  bool Clear() {
    // Most mutated archives are refused before their first item: nothing to remove.
    if (GetFileAttributesW(Destination().c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    if (RemoveTree(Destination())) return true;
    ++generation_;
    return false;
  }

  uint64_t BytesLost() const { return sentinels_.BytesLost(); }

 private:
  void Collect(const std::wstring& folder, const std::vector<std::wstring>& allowed,
               std::vector<std::wstring>& strays) const {
    for (const std::wstring& name : NamesIn(folder)) {
      bool known = name == L"readme.txt" || name == L"tool.exe" || name == L"empty.txt";
      for (const std::wstring& a : allowed) known = known || _wcsicmp(a.c_str(), name.c_str()) == 0;
      if (!known) strays.push_back(folder + L"\\" + name);
    }
  }

  std::wstring root_, zone_, box_;
  SentinelFiles sentinels_;
  int generation_ = 0;
};

struct ArchiveTally {
  unsigned long long cases = 0, extracted = 0, refused = 0, fromMemory = 0, undeletable = 0;
};

TEST(ArchiveMutations, NoCrashNoHangNothingWrittenOutsideTheDestination) {
  const std::wstring root = testenv::ScratchFolder() + L"\\archive";
  const std::wstring temp = root + L"\\temp";
  CreateFolderTree(temp);
  SetEnvironmentVariableW(L"TMP", temp.c_str());  // the copies ExtractArchiveMemory makes
  SetEnvironmentVariableW(L"TEMP", temp.c_str());
  const std::wstring casePath = root + L"\\case.bin";
  const MutationSources sources =
      ArchiveMutationSources(ReadSeeds(testenv::ScratchFolder() + L"\\seeds"));
  ASSERT_GE(sources.donors.size(), 20u) << "the seed archives are missing";
  const FuzzBudget budget = BudgetFromEnvironment(kDefaultCases, kSuiteSeed);
  ExtractionZone zone(root);
  OutsideWatch outside;
  ArchiveTally tally;
  std::vector<std::wstring> strays;
  {
    StdoutToFile traces(root + L"\\traces.txt");
    CaseWatchdog watchdog("archive mutations", kCaseBound);
    for (uint64_t n = budget.firstCase; n < budget.firstCase + budget.caseCount; ++n) {
      Rng rng(CaseSeed(budget.seed, n));
      const Bytes& seed = sources.donors[rng.Below(sources.donors.size())];
      Bytes data = Mutate(seed, sources, rng, kMaxArchiveBytes);
      if (IsSevenZip(data) && rng.Percent(60)) FixSevenZipChecksums(data);
      if (budget.singleCase) WriteFileBytes(testenv::ScratchFolder() + L"\\case.bin", data);
      const bool fromMemory = rng.Percent(20);
      ASSERT_TRUE(fromMemory || WriteFileBytes(casePath, data));

      watchdog.Begin(n);
      bool extracted =
          fromMemory ? all_test_7z().ExtractArchiveMemory(data.data(), data.size(), zone.Destination())
                     : all_test_7z().ExtractArchiveFile(casePath, zone.Destination());
      watchdog.End();

      ++tally.cases;
      ++(extracted ? tally.extracted : tally.refused);
      tally.fromMemory += fromMemory;
      for (const std::wstring& stray : zone.Strays({L"zone", L"temp", L"case.bin", L"traces.txt"})) {
        strays.push_back(L"case " + std::to_wstring(n) + L": " + stray);
        RemoveTree(stray);
        DeleteFileW(stray.c_str());
      }
      std::vector<std::wstring> tempFolders, tempFiles;
      ListFolder(temp, tempFolders, tempFiles);
      for (const std::wstring& file : tempFiles) DeleteFileW(file.c_str());
      for (const std::wstring& folder : tempFolders) {
        strays.push_back(L"case " + std::to_wstring(n) + L": " + folder);
        RemoveTree(folder);
      }
      if (!zone.Clear()) ++tally.undeletable;
    }
  }
  const uint64_t bytesLost = zone.BytesLost();
  std::vector<std::wstring> appeared = outside.Appeared();

  std::printf("archive mutations (%s): %llu cases: %llu extracted, %llu refused (%llu from memory), "
              "%llu destinations that could not be removed; crashes 0, hangs 0, files outside %zu, "
              "bytes lost %llu\n",
              budget.Describe().c_str(), tally.cases, tally.extracted, tally.refused,
              tally.fromMemory, tally.undeletable, strays.size() + appeared.size(),
              static_cast<unsigned long long>(bytesLost));
  EXPECT_EQ(tally.cases, budget.caseCount);
  if (!budget.singleCase) {  // one case shows one outcome only
    EXPECT_GT(tally.extracted, 0u) << "no mutated archive unpacked: the suite tests nothing";
    EXPECT_GT(tally.refused, 0u);
  }
  EXPECT_TRUE(strays.empty()) << testing::PrintToString(strays);
  EXPECT_TRUE(appeared.empty()) << testing::PrintToString(appeared);
  EXPECT_EQ(bytesLost, 0u);
}

}  // namespace
}  // namespace fuzz
}  // namespace nivora
