// Network faults through whole install attempts: the connection cut at ten points of a
// package download, partial downloads that cannot be resumed (a server that ignores
// byte ranges, a partial that already holds every byte), a server that stops sending,
// error answers to a resume and packages that arrive altered. Each failed attempt is followed by the wizard's retry
// (StartInstall again); in the end every installed file equals the packed one.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "engine/service_messages.h"
#include "fault_install_fixture.h"
#include "support/test_env.h"

namespace nivora {
namespace {

const char kBulk[] = "bulk";
const wchar_t kBulkName[] = L"Bulk";
const char kBulkPath[] = "packages/bulk.7z";

std::string RangeFrom(int64_t offset) { return "bytes=" + std::to_string(offset) + "-"; }

// The rules file entry for the bulk package.
std::string BulkRule(const std::string& behaviours) {
  return R"({"/install/packages/bulk.7z": {)" + behaviours + "}}";
}

// Ten distinct cut points inside the package, ascending, from a fixed seed
// (NIVORA_FAULT_SEED chooses another).
std::vector<int64_t> CutPoints(int64_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int64_t> inside(1, size - 1);
  std::set<int64_t> points;
  while (points.size() < 10) points.insert(inside(generator));
  return std::vector<int64_t>(points.begin(), points.end());
}

uint32_t FaultSeed() {
  const std::wstring text = testenv::Var(L"NIVORA_FAULT_SEED");
  return text.empty() ? 20261213u : static_cast<uint32_t>(std::wcstoul(text.c_str(), nullptr, 10));
}

class NetworkFaultTest : public FaultInstallTest {
 protected:
  // An attempt that must end with the bulk package's download failing, before anything
  // is unpacked.
  Attempt FailedAttempt() {
    Attempt attempt = RunAttempt();
    EXPECT_EQ(attempt.end, Attempt::End::DownloadFailed);
    EXPECT_EQ(attempt.failedName, kBulkName);
    EXPECT_TRUE(attempt.Of(WM_UI_EXTRACT_PROGRESS).empty());
    EXPECT_FALSE(Exists(InstallDir() + L"\\Bulk"));
    return attempt;
  }
  void ExpectFinishedAndInstalled(const Attempt& attempt) {
    ASSERT_EQ(attempt.end, Attempt::End::Finished);
    EXPECT_EQ(attempt.ExtractedNames(), (std::vector<std::wstring>{kBulkName}));
    EXPECT_EQ(ReadFileBytes(ModuleOf(kBulkName).packageFile), ReadFileBytes(ServedPackage(kBulk)));
    EXPECT_FALSE(Exists(PartialOf(kBulkName)));
    ExpectInstalledAsPacked(kBulk, kBulkName);
  }
  // The server behaves again: the next attempt resumes from `offset` and completes.
  void ExpectRetryResumesAndCompletes(int64_t offset) {
    server_.SetRules("{}");
    Attempt retry = RunAttempt();
    EXPECT_EQ(retry.RangeOf(kBulkPath), RangeFrom(offset));
    ExpectFinishedAndInstalled(retry);
  }
};

TEST_F(NetworkFaultTest, ConnectionCutAtTenPointsEachRetryResumesFromThePartialLength) {
  LoadSingle(kBulkName, kBulk);
  const int64_t size = FileSizeOf(ServedPackage(kBulk));
  const uint32_t seed = FaultSeed();
  RecordProperty("seed", std::to_string(seed));
  int64_t kept = 0;
  for (int64_t cut : CutPoints(size, seed)) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut) + " of " + std::to_string(size) +
                 ", seed " + std::to_string(seed));
    // The server sends from the partial length on and hangs up at the cut.
    server_.SetRules(BulkRule(R"("drop": )" + std::to_string(cut - kept)));
    Attempt attempt = FailedAttempt();
    EXPECT_EQ(attempt.Gets(), (std::vector<std::string>{kBulkPath}));
    EXPECT_EQ(attempt.RangeOf(kBulkPath), kept == 0 ? "" : RangeFrom(kept));
    ExpectPartialIsPrefix(kBulkName, kBulk, cut);
    if (HasFatalFailure()) return;
    kept = cut;
  }
  ExpectRetryResumesAndCompletes(kept);
}

// A partial download that cannot be resumed: the resuming attempt fails without adding
// anything to it, and it goes, so that the next retry starts from byte 0 and completes
// instead of failing the same way for ever. A partial that already holds the whole
// package (the server's 416 announces its very length) is taken as it is.
struct UnresumableCase {
  const char* name;
  bool wholeKept;          // the first attempt keeps every byte (else the first third)
  const char* resumeRule;  // the server's behaviour from the resuming attempt on
  bool resumeCompletes;    // the resuming attempt finds the partial whole and completes
};

void PrintTo(const UnresumableCase& c, std::ostream* os) { *os << c.name; }

class UnresumableTest : public NetworkFaultTest,
                        public ::testing::WithParamInterface<UnresumableCase> {};

TEST_P(UnresumableTest, NextRetryStartsOver) {
  const UnresumableCase& c = GetParam();
  LoadSingle(kBulkName, kBulk);
  const int64_t size = FileSizeOf(ServedPackage(kBulk));
  const int64_t kept = c.wholeKept ? size : size / 3;
  // A connection cut after `kept` bytes; for the whole package the server announces one
  // byte more than it has, so that the transfer still counts as cut.
  server_.SetRules(BulkRule(R"("drop": )" + std::to_string(kept) +
                            (c.wholeKept ? R"(, "length": )" + std::to_string(size + 1) : "")));
  FailedAttempt();
  ExpectPartialIsPrefix(kBulkName, kBulk, kept);

  server_.SetRules(c.resumeRule);
  if (c.resumeCompletes) {
    Attempt resumed = RunAttempt();
    EXPECT_EQ(resumed.RangeOf(kBulkPath), RangeFrom(kept));
    ExpectFinishedAndInstalled(resumed);
    return;
  }
  Attempt refused = FailedAttempt();
  EXPECT_EQ(refused.RangeOf(kBulkPath), RangeFrom(kept));
  EXPECT_FALSE(Exists(PartialOf(kBulkName)));
  EXPECT_EQ(FileSizeOf(ModuleOf(kBulkName).packageFile), 0);  // the empty name holder

  Attempt again = RunAttempt();
  EXPECT_EQ(again.RangeOf(kBulkPath), "");
  ExpectFinishedAndInstalled(again);
}

INSTANTIATE_TEST_SUITE_P(
    Resume, UnresumableTest,
    ::testing::Values(
        // The whole file again instead of the rest.
        UnresumableCase{"server_ignores_range", false,
                        R"({"/install/packages/bulk.7z": {"norange": true}})", false},
        // A range that starts at the end of the file: 416 Range Not Satisfiable with the
        // file's length, which is the partial's own.
        UnresumableCase{"partial_already_whole", true, "{}", true}),
    [](const ::testing::TestParamInfo<UnresumableCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(NetworkFaultTest, StalledServerFailsTheAttemptAndTheRetryResumes) {
  LoadSingle(kBulkName, kBulk);
  const int64_t sent = FileSizeOf(ServedPackage(kBulk)) / 2;
  // The server sends half the package, then nothing, for as long as the client waits
  // (an hour): only the client's own stall limit can end the attempt.
  server_.SetRules(BulkRule(R"("stall": )" + std::to_string(sent)));
  const ULONGLONG started = GetTickCount64();
  FailedAttempt();
  RecordProperty("seconds_until_failure", std::to_string((GetTickCount64() - started) / 1000));
  ExpectPartialIsPrefix(kBulkName, kBulk, sent);
  ExpectRetryResumesAndCompletes(sent);
}

// An error answer to the resumed request: the attempt fails, the error page goes
// nowhere near the partial download, and the next retry resumes from the same length.
struct ErrorAnswerCase {
  const char* name;
  int status;
};

void PrintTo(const ErrorAnswerCase& c, std::ostream* os) { *os << c.name; }

class ErrorAnswerTest : public NetworkFaultTest,
                        public ::testing::WithParamInterface<ErrorAnswerCase> {};

TEST_P(ErrorAnswerTest, PartialDownloadStaysAsItWas) {
  LoadSingle(kBulkName, kBulk);
  const int64_t cut = FileSizeOf(ServedPackage(kBulk)) / 3;
  server_.SetRules(BulkRule(R"("drop": )" + std::to_string(cut)));
  FailedAttempt();

  server_.SetRules(BulkRule(R"("status": )" + std::to_string(GetParam().status)));
  Attempt refused = FailedAttempt();
  EXPECT_EQ(refused.RangeOf(kBulkPath), RangeFrom(cut));
  ExpectPartialIsPrefix(kBulkName, kBulk, cut);
  ExpectRetryResumesAndCompletes(cut);
}

INSTANTIATE_TEST_SUITE_P(Statuses, ErrorAnswerTest,
                         ::testing::Values(ErrorAnswerCase{"internal_error", 500},
                                           ErrorAnswerCase{"unavailable", 503},
                                           ErrorAnswerCase{"not_found", 404}),
                         [](const ::testing::TestParamInfo<ErrorAnswerCase>& info) {
                           return std::string(info.param.name);
                         });

// A package that is complete but not what was published is caught by its md5 before
// anything is unpacked; it goes, with its partial download, so the retry fetches it
// from byte 0.
struct AlteredCase {
  const char* name;
  bool servedAltered;  // else: a byte of the partial download is changed on disk
};

void PrintTo(const AlteredCase& c, std::ostream* os) { *os << c.name; }

class AlteredPackageTest : public NetworkFaultTest,
                           public ::testing::WithParamInterface<AlteredCase> {};

TEST_P(AlteredPackageTest, CaughtBeforeExtractionAndFetchedAfreshOnRetry) {
  // Whatever an earlier case left, the server starts with the published package.
  const std::wstring published = FaultFile(L"bulk_published.7z");
  ServeCopy(kBulkPath, published);
  LoadSingle(kBulkName, kBulk);
  const int64_t cut = FileSizeOf(ServedPackage(kBulk)) / 2;
  server_.SetRules(BulkRule(R"("drop": )" + std::to_string(cut)));
  FailedAttempt();
  ExpectPartialIsPrefix(kBulkName, kBulk, cut);

  if (GetParam().servedAltered) {
    // The resumed part comes from a copy with one byte changed after the cut.
    ServeCopy(kBulkPath, FaultFile(L"bulk_corrupt.7z"));
  } else {
    Bytes partial = ReadFileBytes(PartialOf(kBulkName));
    partial[partial.size() / 2] ^= 0x20;
    ASSERT_TRUE(WriteFileBytes(PartialOf(kBulkName), partial));
  }
  server_.SetRules("{}");
  Attempt altered = FailedAttempt();
  EXPECT_EQ(altered.RangeOf(kBulkPath), RangeFrom(cut));
  EXPECT_FALSE(Exists(ModuleOf(kBulkName).packageFile));
  EXPECT_FALSE(Exists(PartialOf(kBulkName)));

  ServeCopy(kBulkPath, published);
  Attempt retry = RunAttempt();
  EXPECT_EQ(retry.RangeOf(kBulkPath), "");
  ExpectFinishedAndInstalled(retry);
}

INSTANTIATE_TEST_SUITE_P(Md5, AlteredPackageTest,
                         ::testing::Values(AlteredCase{"served_after_resume", true},
                                           AlteredCase{"partial_altered_on_disk", false}),
                         [](const ::testing::TestParamInfo<AlteredCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace nivora
