// Mutated layouts of the installer (ui/res) through the kit: parsed, built into a host
// window and drawn, with the UI definition, tables and pictures of the product. No
// crash, no hang, nothing written outside the scratch folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "case_watchdog.h"
#include "common/files.h"
#include "fuzz_budget.h"
#include "mutation.h"
#include "outside_watch.h"
#include "kit_over_ui_files.h"
#include "support/test_env.h"

namespace nivora {
namespace fuzz {
namespace {

constexpr uint64_t kDefaultCases = 1000;
constexpr uint64_t kSuiteSeed = 0x6c61796f7574;  // "layout"
constexpr size_t kMaxLayoutBytes = 64 * 1024;
constexpr std::chrono::seconds kCaseBound(60);

// Window documents are served as "layout:fuzz" and built directly; pages (whose root is
// an <include>) as "layout:fuzz_page", which a fixed host document includes.
struct LayoutSeed {
  const wchar_t* file;
  bool isPage;
};
// The test reads the files in this order, so one index finds both a seed's text and its isPage
// flag.
const LayoutSeed kLayoutSeeds[] = {
    {L"xml_mainwnd", false},         {L"xml_messagebox", false},   {L"page_request_menifest", true},
    {L"page_select_module", true},   {L"page_select_res", true},   {L"page_install", true},
    {L"page_complete", true},
};

// Stays unmutated, so in a page case the damage starts in the included page and not in the window
// around it.
const char kPageHost[] =
    "<SOUI name=\"fuzzHost\" width=\"340\" height=\"390\" translucent=\"1\">"
    "<root name=\"root\" skin=\"png_main_bk_png\"><include src=\"layout:fuzz_page\"/></root></SOUI>";

// Tokens are fragments of markup: unbalanced tags, layouts that include themselves, entities, byte
// sequences that are not valid UTF-8. The attributes among them begin with a space, so that they
// can follow a tag name or another attribute directly. Quoted values are bare text for between the
// quotes of an attribute.
MutationSources LayoutMutationSources(std::vector<Bytes> seeds) {
  MutationSources sources;
  sources.donors = std::move(seeds);
  sources.tokens = {
      "<", ">", "/>", "</root>", "</SOUI>", "<window>", "</window>", "<include src=\"layout:fuzz\"/>",
      "<include src=\"layout:fuzz_page\"/>", "<include src=\"layout:xml_mainwnd\"/>",
      "<include/>", "<tabctrl curSel=\"7\"><page/></tabctrl>", "<listview><template/></listview>",
      "<page>", "&amp;", "&#0;", "&#xFFFF;", "&#xD800;", "<![CDATA[", "]]>", "<!--", "-->",
      "<?xml version=\"1.0\"?>", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>", "&a;",
      " pos=\"-0,-0,[5,@-3\"", " size=\"-1,-1\"", " width=\"100000\"", " height=\"100000\"",
      " margin=\"99999\"", " skin=\"png_animate_request_png\"", " font=\"face:,size:-5\"",
      " multiLines=\"1\"", " animateSteps=\"100000\"", " interval=\"0\"", " curSel=\"-1\"",
      " class=\"normalbtn\"", " textMode=\"0xFFFFFFFF\"", " alpha=\"-1\"", " id=\"-1\"",
      " dotted=\"1\"", " maxWidth=\"1\"", " lineInter=\"-100000\"", " states=\"0\"",
      "\xff\xfe", "\xc0\x80", "\xed\xa0\x80"};
  // Values at the edges of what an attribute may hold: empty, missing coordinates, both limits of
  // a 32-bit int, colours out of range, names of the wrong kind and a text of 4096 characters.
  sources.quotedValues = {
      "", "-0", "0,0", "1,2,3,4", "-1,-1", "[-5,[-5", "@-100,@-100", "0,0,@2147483647,@1",
      "2147483647", "-2147483648", "100000", "99999,99999", "-2,-2", "#", "#zzzzzzzz",
      "rgba(300,-1,0,999)", "rgb(,,)", "face:微软雅黑,size:0", "face:x,size:100000,bold:9",
      "layout:fuzz", "layout:fuzz_page", "layout:", ":", "png:png_animate_request_png",
      "png_animate_install_finished_png", "skin_new_scrollbar", "@string/title", "@color/none",
      "@string/", "appMain", "0x7FFFFFFF", "-1", std::string(4096, 'x')};
  return sources;
}

std::vector<BYTE> ToBuffer(const Bytes& bytes) { return std::vector<BYTE>(bytes.begin(), bytes.end()); }

struct LayoutTally {
  unsigned long long cases = 0, created = 0, drawn = 0, refused = 0;
  // A drawn host counts as created too, so created plus refused equals cases, and drawn is never
  // more than created. An outcome of Created adds to cases and created only.
  void Add(HostOutcome outcome) {
    ++cases;
    refused += outcome == HostOutcome::Refused;
    created += outcome != HostOutcome::Refused;
    drawn += outcome == HostOutcome::Drawn;
  }
};

// First proves that the untouched layouts work, then mutates one of them per case and serves it
// from memory under a fixed name. A refused layout is a valid outcome; the test fails on files
// that appear outside, or when no mutated layout is drawn at all.
TEST(LayoutMutations, NoCrashNoHangNothingWrittenOutside) {
  KitOverUiFiles kit;
  ASSERT_TRUE(kit.Ready()) << "the UI definition did not load from ui/res";
  // The size leaves out the terminating zero of the literal, which is not part of the document.
  // One Put is enough for all cases, since only the page it includes changes.
  kit.Provider().Put(L"layout", L"fuzz_host", std::vector<BYTE>(kPageHost, kPageHost + sizeof kPageHost - 1));
  std::vector<Bytes> seeds;
  for (const LayoutSeed& seed : kLayoutSeeds) {
    seeds.push_back(ReadFileBytes(testenv::SourceFolder() + L"\\ui\\res\\layout\\" + seed.file + L".xml"));
    ASSERT_FALSE(seeds.back().empty()) << "missing layout";
  }
  // Unmutated, every seed builds and draws: the mutations start from working layouts.
  for (size_t i = 0; i < seeds.size(); ++i) {
    kit.Provider().Put(L"layout", kLayoutSeeds[i].isPage ? L"fuzz_page" : L"fuzz", ToBuffer(seeds[i]));
    // Created is not enough here: a seed that builds but does not draw stops the test before the
    // first mutation.
    ASSERT_EQ(BuildAndDraw(kLayoutSeeds[i].isPage ? L"layout:fuzz_host" : L"layout:fuzz"), HostOutcome::Drawn)
        << "seed " << i;
  }
  // Passes a copy, because the loop below still picks its starting layouts from seeds.
  const MutationSources sources = LayoutMutationSources(seeds);
  const FuzzBudget budget = BudgetFromEnvironment(kDefaultCases, kSuiteSeed);
  OutsideWatch outside;
  LayoutTally tally;
  {
    // The inner block ends the watching thread before the results are gathered and printed.
    CaseWatchdog watchdog("layout mutations", kCaseBound);
    for (uint64_t n = budget.firstCase; n < budget.firstCase + budget.caseCount; ++n) {
      // Each case has its own generator, made from the suite seed and the case number alone. Case
      // 42 therefore draws the same numbers when run alone as in a full run. The pick comes before
      // the mutation, and changing the order or number of draws gives every reported case number
      // another input.
      Rng rng(CaseSeed(budget.seed, n));
      const size_t pick = rng.Below(seeds.size());
      Bytes layout = Mutate(seeds[pick], sources, rng, kMaxLayoutBytes);
      const bool isPage = kLayoutSeeds[pick].isPage;
      // Written before the layout is used, so the input is on disk even when the case ends the
      // process.
      if (budget.singleCase) WriteFileBytes(testenv::ScratchFolder() + L"\\case.xml", layout);
      kit.Provider().Put(L"layout", isPage ? L"fuzz_page" : L"fuzz", ToBuffer(layout));
      // Only building and drawing count against the bound; mutation and file writing happen
      // outside it.
      watchdog.Begin(n);
      tally.Add(BuildAndDraw(isPage ? L"layout:fuzz_host" : L"layout:fuzz"));
      watchdog.End();
    }
  }
  std::vector<std::wstring> appeared = outside.Appeared();
  // The zeros for crashes and hangs are fixed text: a reported crash or hang exits the process, so
  // this line is reached only without one.
  std::printf("layout mutations (%s): %llu cases: %llu hosts created (%llu drawn), %llu refused; "
              "crashes 0, hangs 0, files outside %zu\n",
              budget.Describe().c_str(), tally.cases, tally.created, tally.drawn, tally.refused,
              appeared.size());
  EXPECT_EQ(tally.cases, budget.caseCount);
  if (!budget.singleCase) {  // one case shows one outcome only
    EXPECT_GT(tally.drawn, 0u) << "no mutated layout was drawn: the suite tests nothing";
  }
  EXPECT_TRUE(appeared.empty()) << testing::PrintToString(appeared);
}

}  // namespace
}  // namespace fuzz
}  // namespace nivora
