// Manifests made to hurt: component names that are paths, nesting beyond any
// reasonable depth, texts of every size, numbers beyond every range. The builder keeps
// each package file in the temporary folder and every failure stays a failure.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "engine/package_folder.h"
#include "manifest_case.h"
#include "outside_watch.h"
#include "support/test_env.h"

namespace nivora {
namespace {

using fuzz::ManifestOutcome;

class HostileManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static because the fixture is rebuilt for each test: the count goes on, and the first test
    // gets manifest\1, the next manifest\2.
    static int tests = 0;
    root_ = testenv::ScratchFolder() + L"\\manifest\\" + std::to_wstring(++tests);
    temp_ = root_ + L"\\user\\temp";
    ASSERT_TRUE(CreateFolderTree(temp_));
    ASSERT_TRUE(CreateFolderTree(root_ + L"\\unpacked"));
    // Windows looks at TMP before TEMP when asked for the temporary folder, so both are set.
    SetEnvironmentVariableW(L"TMP", temp_.c_str());
    SetEnvironmentVariableW(L"TEMP", temp_.c_str());
  }

  fuzz::ManifestResult Run(const std::string& text) {
    return fuzz::RunManifestCase(fuzz::BytesOfText(text),
                                 PackageSource(InstallMode::LocalPackage, root_ + L"\\unpacked"));
  }

  static bool DirectlyIn(const std::wstring& folder, const std::wstring& path) {
    return fuzz::LiesBelow(folder, path) &&
           path.find_first_of(L"\\/", folder.size() + 1) == std::wstring::npos;
  }
  // True when the file lies directly in the package folder, which lies directly in the
  // temporary folder.
  bool InTempFolder(const std::wstring& file) const {
    const std::wstring packages = PackageFolder();
    return DirectlyIn(temp_, packages) && DirectlyIn(packages, file);
  }

  std::wstring root_;
  std::wstring temp_;
};

// The name goes into the JSON text as it is, so the caller must have escaped it already.
std::string Element(const std::string& appPath) {
  return "{\"appPath\": \"" + appPath + "\", \"widgetver\": \"1\", \"downLoadUrl\": \"x.7z\"}";
}

TEST_F(HostileManifestTest, PackageFilesStayInTheTemporaryFolderWhateverTheComponentName) {
  // JSON texts; each decodes to a name that a file system reads as a path.
  const char* const appPaths[] = {
      "..\\\\evil",  "../evil",         "..",      "C:\\\\evil", "C:evil", "\\\\\\\\server\\\\share",
      "/etc",        "\\\\\\\\?\\\\C:", "a:b",     "<>|",        "*?\\\"", "CON",
      "\\u0000..",   ". .\\\\x",        "..\\\\",  "\\\\",
  };
  // Backslashes are escaped twice, for C++ and for JSON: the first entry reaches the parser as
  // ..\\evil and decodes to ..\evil.
  for (const char* appPath : appPaths) {
    SCOPED_TRACE(appPath);
    fuzz::ManifestResult result = Run("[" + Element(appPath) + "]");
    ASSERT_EQ(result.outcome, ManifestOutcome::Built);
    // Asserted rather than expected, because the next line reads the first record.
    ASSERT_EQ(result.list.size(), 1u);
    const std::wstring& file = result.list[0].packageFile;
    EXPECT_TRUE(InTempFolder(file)) << testing::PrintToString(file);
    EXPECT_EQ(FileSizeOf(file), 0);
    DeleteFileW(file.c_str());
  }
  // Nothing climbed to the folders above the temporary folder.
  for (const std::wstring& folder : {root_ + L"\\user", root_}) {
    // Only files count here: the folders user, temp and unpacked belong to the fixture.
    std::vector<std::wstring> folders, files;
    ListFolder(folder, folders, files);
    EXPECT_TRUE(files.empty()) << testing::PrintToString(files);
  }
}

TEST_F(HostileManifestTest, ExtremeInputsEndAsResultsNotCrashes) {
  const std::string deepArrays = std::string(100000, '[') + std::string(100000, ']');
  // The innermost value is 1; at depth 2 the text would be {"a":{"a":1}}.
  const std::string deepObjects = [] {
    std::string text;
    for (int i = 0; i < 50000; ++i) text += "{\"a\":";
    return text + "1" + std::string(50000, '}');
  }();
  const std::string longText(4 * 1024 * 1024, 'n');
  // The number of records is compared only when the outcome is Built, so failing cases carry 0.
  struct Case {
    const char* what;
    std::string text;
    ManifestOutcome outcome;
    size_t records;
  };
  // The failures are told apart: NotJson for text the reader rejects, Refused for valid JSON whose
  // root or element has the wrong shape, LibraryError for excessive nesting. A wrong type inside
  // an element still builds a record. The NUL case passes its length, 22, because a string made
  // from the bare literal would end at the NUL.
  const Case cases[] = {
      {"arrays nested 100000 deep", deepArrays, ManifestOutcome::LibraryError, 0},
      {"objects nested 50000 deep", "[" + deepObjects + "]", ManifestOutcome::LibraryError, 0},
      {"a 4 MiB name", "[{\"appPath\": \"x\", \"name\": \"" + longText + "\"}]", ManifestOutcome::Built, 1},
      // The reader refuses numbers that no double holds.
      {"a 4 MiB number", "[{\"id\": " + std::string(4 * 1024 * 1024, '9') + "}]", ManifestOutcome::NotJson, 0},
      {"a real beyond the double range", "[{\"id\": 1e400}]", ManifestOutcome::NotJson, 0},
      {"integers beyond every integer range",
       "[{\"id\": 18446744073709551616, \"unzipSize\": -9223372036854775809}]", ManifestOutcome::Built, 1},
      {"an element that is an array", "[[1, 2]]", ManifestOutcome::Refused, 0},
      {"an element that is a string", "[\"Main\"]", ManifestOutcome::Refused, 0},
      {"an object root", "{\"appPath\": \"Main\"}", ManifestOutcome::Refused, 0},
      {"a member that is an object", "[{\"appPath\": {\"x\": 1}, \"id\": [1]}]", ManifestOutcome::Built, 1},
      {"a thousand elements", "[" + [] {
         // The ids run down from 1000 to 1, and every element but the first brings its own leading
         // comma.
         std::string list;
         for (int i = 0; i < 1000; ++i) list += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(1000 - i) + "}";
         return list;
       }() + "]", ManifestOutcome::Built, 1000},
      {"invalid UTF-8 in a name", "[{\"appPath\": \"\xff\xfe\xc0\x80\xed\xa0\x80\"}]", ManifestOutcome::Built, 1},
      // The reader keeps a raw NUL inside a string; the name ends there.
      {"a NUL in the text", std::string("[{\"appPath\": \"Ma\0in\"}]", 22), ManifestOutcome::Built, 1},
      {"a lone surrogate escape", "[{\"appPath\": \"\\ud800\"}]", ManifestOutcome::NotJson, 0},
      {"nothing", "", ManifestOutcome::NotJson, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fuzz::ManifestResult result = Run(c.text);
    // Expected rather than asserted, so that a mismatch still lets the files be deleted and the
    // remaining cases run.
    EXPECT_EQ(result.outcome, c.outcome);
    if (result.outcome == ManifestOutcome::Built) {
      EXPECT_EQ(result.list.size(), c.records);
    }
    // Runs for every outcome: files named by the list of a failed build must lie in the temporary
    // folder too.
    for (const std::wstring& file : fuzz::PackageFilesOf(result.list)) {
      EXPECT_TRUE(InTempFolder(file)) << testing::PrintToString(file);
      DeleteFileW(file.c_str());
    }
  }
}

}  // namespace
}  // namespace nivora
