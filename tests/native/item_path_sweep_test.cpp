// The extractor's item path check against a model of how Windows resolves a name below
// a folder, over mutated item paths, under the sanitizers: every path the check lets
// through must stay inside the folder in the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/item_path_guard.h"
#include "mutation.h"

namespace nivora {
namespace {

// Windows' reading of a relative name below a folder, on the cautious side: "\" and "/"
// separate, trailing dots and blanks of a segment are dropped, "." stays, and a segment
// of dots and blanks with two dots or more climbs like "..". False when the name is
// rooted, names a drive or a stream, or climbs above the folder.
bool StaysInsideModel(const std::wstring& path) {
  if (!path.empty() && (path[0] == L'\\' || path[0] == L'/')) return false;
  if (path.find(L':') != std::wstring::npos) return false;
  int depth = 0;
  std::wstring segment;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != L'\\' && path[i] != L'/') {
      segment += path[i];
      continue;
    }
    std::wstring trimmed = segment;
    bool dotsOnly = !segment.empty() && segment.find_first_not_of(L". ") == std::wstring::npos;
    while (!trimmed.empty() && (trimmed.back() == L'.' || trimmed.back() == L' ')) trimmed.pop_back();
    if (dotsOnly && std::count(segment.begin(), segment.end(), L'.') >= 2) {
      if (--depth < 0) return false;
    } else if (!trimmed.empty()) {
      ++depth;
    }
    segment.clear();
  }
  return true;
}

std::string Narrow(const std::wstring& text) {
  std::string narrow;
  for (wchar_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

TEST(ItemPathSweep, EveryAcceptedPathStaysInsideTheFolder) {
  const std::vector<std::string> seeds = {"readme.txt", "sub/deep/file.txt", "sub\\x.bin", "a..b\\c...d",
                                          "资源\\说明.txt", "./x", "..config"};
  fuzz::MutationSources sources;
  for (const std::string& seed : seeds) sources.donors.push_back(fuzz::BytesOfText(seed));
  sources.tokens = {"..", "../", "..\\", ".", "/", "\\", "C:", ":", " ", ". .", "...", "CON", "nul.txt",
                    "\\\\?\\", "\\\\server\\", "COM1", "lpt9 "};
  fuzz::Rng rng(0x6974656d);  // "item"
  size_t accepted = 0;
  for (int i = 0; i < 200000; ++i) {
    Bytes bytes = fuzz::Mutate(sources.donors[rng.Below(sources.donors.size())], sources, rng, 512);
    std::wstring path(bytes.begin(), bytes.end());
    for (wchar_t& c : path) c = static_cast<wchar_t>(static_cast<unsigned char>(c));
    if (!SevenZip::intl::IsContainedItemPath(path)) continue;
    ++accepted;
    ASSERT_TRUE(StaysInsideModel(path)) << Narrow(path);
  }
  EXPECT_GT(accepted, 1000u);
}

TEST(ItemPathSweep, ModelAgreesWithTheKnownCases) {
  for (const wchar_t* inside : {L"a", L"a/b", L"a\\..\\b", L"./x", L"..x", L"a..", L"x. \\y"}) {
    EXPECT_TRUE(StaysInsideModel(inside)) << Narrow(inside);
  }
  for (const wchar_t* outside : {L"..", L"../x", L"a\\..\\..\\x", L". .\\x", L"C:x", L"\\x", L"/x", L"...\\x"}) {
    EXPECT_FALSE(StaysInsideModel(outside)) << Narrow(outside);
  }
}

}  // namespace
}  // namespace nivora
