// What is unpacked is what was checked: a package changed after its check (as another
// process of the user could change it) is never unpacked, a module unpacked before is
// checked again before its retry unpacks it, and a cause of a failed unpacking that
// passes (a file in use) costs no package.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/handles.h"
#include "common/text.h"
#include "engine/install_thread.h"
#include "engine/service_messages.h"
#include "junction.h"
#include "pipeline_fixture.h"

namespace nivora {
namespace {

using Names = std::vector<std::wstring>;
using Paths = std::vector<std::string>;

// Holds a file open without any sharing, as a scanner or a running program may.
UniqueHandle HoldFile(const std::wstring& path) {
  CreateFolderTree(path.substr(0, path.rfind(L'\\')));
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(file) << WideToUtf8(path);
  return file;
}

class UnpackCheckTest : public PipelineTest {
 protected:
  void TearDown() override {
    SetUnpackHookForTesting(nullptr);
    held_.Reset();
    PipelineTest::TearDown();
  }

  // Renames a valid archive of another component over the package, as a process that
  // may write the folder would: a copy of its own first, then the rename.
  void SwapIn(const std::wstring& package, const std::string& other) {
    const std::wstring copy = Path(L"swap.7z");
    ASSERT_TRUE(CopyFileW(ServedFile("packages/" + other + ".7z").c_str(), copy.c_str(), FALSE));
    ASSERT_TRUE(MoveFileExW(copy.c_str(), package.c_str(), MOVEFILE_REPLACE_EXISTING))
        << GetLastError();
  }

  UniqueHandle held_;  // a file another process holds, or the package it holds open
};

class PackageSwapTest;

// What another process does to Beta's package between its check and its unpacking.
struct SwapCase {
  const char* what;
  void (PackageSwapTest::*act)(const std::wstring& package);
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.what; }

class PackageSwapTest : public UnpackCheckTest, public ::testing::WithParamInterface<SwapCase> {
 public:
  void RenameOver(const std::wstring& package) { SwapIn(package, "fadeout"); }
  void RewriteInPlace(const std::wstring& package) {
    ASSERT_TRUE(WriteFileBytes(package, ReadFileBytes(ServedFile("packages/fadeout.7z"))));
  }
  // Changes nothing yet, but could at any moment of the unpacking.
  void HoldOpenForWriting(const std::wstring& package) {
    held_.Reset(CreateFileW(package.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held_);
  }
};

TEST_P(PackageSwapTest, NothingOfItIsUnpackedAndTheHonestRetryCompletes) {
  LoadAlphaBetaGamma();
  int calls = 0;
  SetUnpackHookForTesting([this, &calls](const std::wstring& appPath, const std::wstring& package) {
    if (appPath == L"Beta" && calls++ == 0) (this->*GetParam().act)(package);
  });
  Attempt first = RunAttempt();
  ASSERT_EQ(first.end, Attempt::End::DownloadFailed);
  EXPECT_EQ(first.failedName, L"Beta");
  EXPECT_EQ(first.ExtractedNames(), (Names{L"Alpha"}));
  EXPECT_FALSE(Exists(InstallDir() + L"\\Fadeout"));  // what was swapped in
  EXPECT_FALSE(Exists(InstallDir() + L"\\Beta"));
  held_.Reset();

  Attempt second = RunAttempt();
  ASSERT_EQ(second.end, Attempt::End::Finished);
  EXPECT_EQ(second.Gets(), (Paths{"packages/beta.7z"}));
  EXPECT_EQ(second.RangeOf("packages/beta.7z"), "");  // afresh
  EXPECT_EQ(second.ExtractedNames(), (Names{L"Alpha", L"Beta", L"Gamma"}));
  EXPECT_FALSE(Exists(InstallDir() + L"\\Fadeout"));
  ExpectAlphaBetaGammaInstalled();
}

INSTANTIATE_TEST_SUITE_P(
    AfterItsCheck, PackageSwapTest,
    ::testing::Values(SwapCase{"renamed_over", &PackageSwapTest::RenameOver},
                      SwapCase{"rewritten_in_place", &PackageSwapTest::RewriteInPlace},
                      SwapCase{"held_open_for_writing", &PackageSwapTest::HoldOpenForWriting}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return info.param.what; });

TEST_F(UnpackCheckTest, ModuleUnpackedBeforeIsCheckedAgainBeforeTheRetryUnpacksIt) {
  LoadAlphaBetaGamma();
  held_ = HoldFile(InstallDir() + L"\\Gamma\\gamma.ini");
  Attempt first = RunAttempt();
  ASSERT_EQ(first.end, Attempt::End::ExtractFailed);
  EXPECT_EQ(first.failedName, L"Gamma");
  EXPECT_EQ(first.ExtractedNames(), (Names{L"Alpha", L"Beta", L"Gamma"}));
  held_.Reset();
  SwapIn(ModuleOf(L"Alpha").packageFile, "fadeout");

  Attempt second = RunAttempt();
  ASSERT_EQ(second.end, Attempt::End::DownloadFailed);
  EXPECT_EQ(second.failedName, L"Alpha");
  EXPECT_TRUE(second.Of(WM_UI_EXTRACT_PROGRESS).empty());
  EXPECT_FALSE(Exists(InstallDir() + L"\\Fadeout"));

  // The module stays marked as extracted; its discarded package is fetched again.
  Attempt third = RunAttempt();
  ASSERT_EQ(third.end, Attempt::End::Finished);
  EXPECT_EQ(third.Gets(), (Paths{"packages/alpha.7z"}));
  EXPECT_FALSE(Exists(InstallDir() + L"\\Fadeout"));
  ExpectAlphaBetaGammaInstalled();
}

TEST_F(UnpackCheckTest, PassingFailureOfASecondUnpackingKeepsThePackageAndTheRetryCompletes) {
  LoadAlphaBetaGamma();
  // First Beta cannot be unpacked (a file of it is in use), then Alpha, which the first
  // attempt unpacked, on its second unpacking.
  held_ = HoldFile(InstallDir() + L"\\Beta\\beta.ini");
  Attempt first = RunAttempt();
  ASSERT_EQ(first.end, Attempt::End::ExtractFailed);
  EXPECT_EQ(first.failedName, L"Beta");
  held_ = HoldFile(InstallDir() + L"\\Alpha\\alpha.ini");
  Attempt second = RunAttempt();
  ASSERT_EQ(second.end, Attempt::End::ExtractFailed);
  EXPECT_EQ(second.failedName, L"Alpha");
  EXPECT_TRUE(Exists(ModuleOf(L"Alpha").packageFile));
  EXPECT_TRUE(Exists(ModuleOf(L"Beta").packageFile));
  held_.Reset();

  Attempt third = RunAttempt();
  ASSERT_EQ(third.end, Attempt::End::Finished);
  EXPECT_TRUE(third.Gets().empty());  // nothing fetched again
  EXPECT_EQ(third.ExtractedNames(), (Names{L"Alpha", L"Beta", L"Gamma"}));
  ExpectAlphaBetaGammaInstalled();
}

// A partial download is appended to as itself only: a link that another process placed
// at its name, to a file elsewhere, fails the download instead of being written through
// (and stays, since removing it could remove what it leads to).
struct PlantedLinkCase {
  const char* what;
  bool (*plant)(const std::wstring& link, const std::wstring& target);
};

void PrintTo(const PlantedLinkCase& c, std::ostream* os) { *os << c.what; }

class PlantedPartialFileTest : public UnpackCheckTest,
                               public ::testing::WithParamInterface<PlantedLinkCase> {};

TEST_P(PlantedPartialFileTest, IsNeverWrittenThroughAndTheDownloadStartsAfreshOnceItIsGone) {
  LoadAlphaBetaGamma();
  const std::wstring victim = Path(L"elsewhere\\victim.dll");
  ASSERT_TRUE(WriteFileBytes(victim, BytesOf("keep")));
  const std::wstring partial = ModuleOf(L"Beta").packageFile + L".temp";
  ASSERT_TRUE(GetParam().plant(partial, victim));

  Attempt first = RunAttempt();
  ASSERT_EQ(first.end, Attempt::End::DownloadFailed);
  EXPECT_EQ(first.failedName, L"Beta");
  EXPECT_EQ(TextOf(victim), "keep");
  ASSERT_TRUE(RemoveJunction(partial));

  Attempt second = RunAttempt();
  ASSERT_EQ(second.end, Attempt::End::Finished);
  EXPECT_EQ(second.RangeOf("packages/beta.7z"), "");
  EXPECT_EQ(TextOf(victim), "keep");
  ExpectAlphaBetaGammaInstalled();
}

INSTANTIATE_TEST_SUITE_P(
    Links, PlantedPartialFileTest,
    ::testing::Values(PlantedLinkCase{"hard_link",
                                      [](const std::wstring& link, const std::wstring& target) {
                                        return CreateHardLinkW(link.c_str(), target.c_str(),
                                                               nullptr) != FALSE;
                                      }},
                      PlantedLinkCase{"symbolic_link", &MakeJunction}),
    [](const ::testing::TestParamInfo<PlantedLinkCase>& info) { return info.param.what; });

}  // namespace
}  // namespace nivora
