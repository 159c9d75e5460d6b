/*
 * Makes the JSON text of a numbered case, runs it through the reader and the record builder, and
 * sorts what happened into one of four outcomes. The sources are built once and passed to
 * MutatedManifest, which picks a donor and mutates it with one generator. RunManifestCase turns
 * that text into an outcome and a module list; PackageFilesOf then tells the caller which files to
 * check and delete, and ManifestTally adds the outcome to the summary. Nothing is kept between
 * cases except in the caller's tally.
 */
#include "manifest_case.h"

#include <json/reader.h>

#include <cstdio>
#include <exception>
#include <iterator>

#include "engine/manifest_records.h"

namespace nivora {
namespace fuzz {
namespace {

// As the install server writes it: numbers and texts for ids and sizes, the "Main"
// element with its browser and launcher keys, Chinese texts, process lists.
const char kFullManifest[] = R"([
  {"id": 1, "appPath": "Main", "widgetver": "2.0.3", "name": "主程序", "desc": "核心",
   "md5": "0123456789abcdef", "unzipSize": 52428800, "secondAppName": "Portal.exe,Refresher.exe",
   "thirdAppName": "", "downLoadUrl": "http://127.0.0.1/install/main.7z",
   "smallEnableImgUrl": "http://127.0.0.1/install/icon_main.png",
   "introduceVideoUrl": "", "configUrl": "http://127.0.0.1/install/main.ini",
   "resourceUrl": "http://127.0.0.1/install/res.7z",
   "browserVer": "96.0", "browserUnzipSize": "3000000000", "browserUrl": "http://127.0.0.1/install/browser.7z",
   "launchVer": "1.2", "launchUnzipSize": 1024, "launchUrl": "http://127.0.0.1/install/launch.7z"},
  {"id": "2", "appPath": "WallPaper", "widgetver": "1.0.9", "name": "壁纸", "desc": "动态壁纸",
   "unzipSize": "2048", "secondAppName": "wallpaper.exe", "thirdAppName": "a.exe,,b.exe,",
   "downLoadUrl": "http://127.0.0.1/install/wallpaper.7z",
   "smallEnableImgUrl": "http://127.0.0.1/install/icon_wall.png",
   "defaultPaperUrl": "http://127.0.0.1/install/paper.7z", "defaultPaperUnzipSize": 4096},
  {"id": 3, "appPath": "Dock", "widgetver": "1.1", "name": "Dock", "desc": "",
   "unzipSize": 10.0, "downLoadUrl": "http://127.0.0.1/install/dock.7z",
   "configUrl": "http://127.0.0.1/install/dock.ini"},
  {"id": -4, "appPath": "Clock", "widgetver": 7, "unzipSize": -1,
   "downLoadUrl": "http://127.0.0.1/install/clock.7z"}
])";

// Comments, nulls and empty objects, which the reader's default features accept.
const char kSparseManifest[] = R"(// leading comment
[ null, {}, /* inner */ {"appPath": "Main"}, {"id": "0x10", "appPath": "Dock",
  "downLoadUrl": "dock.7z"} ])";

// Numbers on the edges of the 32-bit and 64-bit ranges, reals and exponents.
const char kNumberManifest[] = R"([
  {"id": 2147483647, "appPath": "A", "unzipSize": 2147483648, "downLoadUrl": "clock.7z"},
  {"id": -2147483648, "appPath": "B", "unzipSize": -2147483649, "downLoadUrl": "dock.7z"},
  {"id": 1e3, "appPath": "C", "unzipSize": 1.5e300, "downLoadUrl": "main.7z"},
  {"id": "  -12abc", "appPath": "D", "unzipSize": "99999999999999999999", "downLoadUrl": "launch.7z"},
  {"id": 18446744073709551615, "appPath": "WallPaper", "defaultPaperUnzipSize": "-5",
   "downLoadUrl": "wallpaper.7z", "defaultPaperUrl": "paper.7z"}
])";

// Escapes: Chinese, a surrogate pair, a lone surrogate, a NUL inside a text.
const char kEscapeManifest[] = R"([
  {"id": "5", "appPath": "\u58c1\u7eb8", "name": "\ud83d\ude00", "desc": "\u00e9x",
   "md5": "a\u0000b", "secondAppName": "x\u002cy", "downLoadUrl": "http:\/\/127.0.0.1\/install\/dock.7z"}
])";

}  // namespace

// The last path parts of the addresses in the seeds above. The suite creates one file per entry,
// so a new address in a seed needs its name here as well.
const char* const kSeedFileNames[] = {"main.7z",   "browser.7z",    "launch.7z",     "wallpaper.7z",
                                      "dock.7z",   "clock.7z",      "icon_main.png", "icon_wall.png",
                                      "res.7z",    "paper.7z",      "main.ini",      "dock.ini"};
// Computed here because the header declares the array without a bound, so std::size can't be used
// by includers.
const size_t kSeedFileNameCount = std::size(kSeedFileNames);

MutationSources ManifestMutationSources() {
  MutationSources sources;
  // A case draws its donor by index, so adding, removing or reordering entries changes the text
  // that a known case number reproduces. The same holds for the two lists below.
  sources.donors = {BytesOfText(kFullManifest), BytesOfText(kSparseManifest),
                    BytesOfText(kNumberManifest), BytesOfText(kEscapeManifest)};
  // JSON string contents: a backslash is written twice.
  sources.quotedValues = {
      "..\\\\evil", "../evil", "..", ".", "C:\\\\", "C:", "C:evil", "\\\\\\\\server\\\\share\\\\x",
      "\\\\\\\\?\\\\C:\\\\x", "/etc/passwd", "CON", "NUL.txt", "Main", "WallPaper", "Browser",
      "Launch", "", "12", "-1", " 7", "0x10", "99999999999999999999", "-9223372036854775809",
      "\\u0000", "a\\u0000b", "\\ud800", "%s%n%x", "a,b,,c,", ",", "\xe5\xa3\x81\xe7\xba\xb8",
      "http://127.0.0.1:1/x.7z", "file:///C:/windows/win.ini", "x/../../y/", std::string(4096, 'A')};
  // Tokens go in at arbitrary positions and so carry their own quotes, while the quoted values
  // above go between quotes that stay in place: "CON" is five bytes here and three there. Some are
  // broken on purpose, such as bytes that are not valid UTF-8 or brackets left open to deepen the
  // nesting.
  sources.tokens = {"{", "}", "[", "]", ":", ",", "\"", "null", "true", "false", "0", "-0", "1e999",
          "-1e999", "4294967296", "-2147483649", "9223372036854775808", "1.0e-400",
          "\"\\u0000\"", "\"\\ud800\"", "\"\\udc00\\ud800\"", "\"\\\\\"", "//", "/*", "*/",
          "\"appPath\"", "\"Main\"", "\"WallPaper\"", "\"Browser\"", "\"id\"", "\"unzipSize\"",
          "\"downLoadUrl\"", "\"secondAppName\"", "\",,,\"", "\"..\\\\..\\\\x\"", "\"../../x\"",
          "\"C:\\\\\"", "\"\\\\\\\\server\\\\share\\\\x\"", "\"CON\"", "\xff\xfe", "\xc0\x80",
          "\xed\xa0\x80", "\xef\xbb\xbf", "[[[[[[[[[[[[[[[[", "]]]]]]]]]]]]]]]]",
          "{\"a\":{\"a\":{\"a\":{\"a\":"};
  return sources;
}

// The same sources, suite seed and case number give the same bytes, because the donor choice and
// the edits draw from one generator in a fixed order.
Bytes MutatedManifest(const MutationSources& sources, uint64_t suiteSeed, uint64_t caseNumber) {
  constexpr size_t kMaxManifestBytes = 64 * 1024;
  Rng rng(CaseSeed(suiteSeed, caseNumber));
  // Needs at least one donor: Below(0) returns 0, which is no valid index into an empty list.
  const Bytes& seed = sources.donors[rng.Below(sources.donors.size())];
  return Mutate(seed, sources, rng, kMaxManifestBytes);
}

// The builder writes straight into result.list, so records made before a refusal or an exception
// still reach the caller, who has their files to clean up.
ManifestResult RunManifestCase(const Bytes& text, const PackageSource& source) {
  ManifestResult result;
  try {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::Reader reader;
#pragma GCC diagnostic pop
    Json::Value root;
    // data() of an empty vector may be null, so an empty text is passed as a valid pointer with
    // length zero. Passing both ends also lets NUL bytes inside the text reach the reader.
    const char* begin = text.empty() ? "" : text.data();
    // The outcome is still its initial NotJson here, and the list is empty.
    if (!reader.parse(begin, begin + text.size(), root)) return result;
    result.outcome = BuildModuleList(root, source, result.list) ? ManifestOutcome::Built
                                                                 : ManifestOutcome::Refused;
  } catch (const std::exception&) {
    // Reached from the parse or the build. An exception not derived from std::exception leaves
    // this function and fails the test.
    result.outcome = ManifestOutcome::LibraryError;
  }
  return result;
}

// Works for every outcome, since it looks at the list alone. Order and duplicates are kept.
std::vector<std::wstring> PackageFilesOf(const ModuleList& list) {
  std::vector<std::wstring> files;
  for (const ModuleRecord& record : list) {
    if (!record.packageFile.empty()) files.push_back(record.packageFile);
  }
  return files;
}

void ManifestTally::Add(const ManifestResult& result) {
  ++cases;
  switch (result.outcome) {
    case ManifestOutcome::NotJson: ++notJson; break;
    case ManifestOutcome::Refused: ++refused; break;
    case ManifestOutcome::LibraryError: ++libraryErrors; break;
    case ManifestOutcome::Built: ++built; break;
  }
  // Records left over from a refused or failed build are not counted: a built list of 3 and a
  // refused one of 2 add 3.
  if (result.outcome == ManifestOutcome::Built) records += result.list.size();
}

std::string ManifestTally::Describe() const {
  char text[200];
  // The buffer fits the worst case: 70 characters of fixed text and six counters of up to 20
  // digits make 190, plus the final NUL.
  std::snprintf(text, sizeof text,
                "%llu cases: %llu not JSON, %llu refused, %llu library errors caught, %llu built "
                "(%llu records)",
                cases, notJson, refused, libraryErrors, built, records);
  return text;
}

}  // namespace fuzz
}  // namespace nivora
