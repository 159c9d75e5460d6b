// The install page: the slideshow, the bar's values, the retry questions and the complete
// page with its two ways out.
#include <gtest/gtest.h>

#include <memory>

#include "common/files.h"
#include "engine/service_messages.h"
#include "idle_processes.h"
#include "server/test_server_client.h"
#include "stats/data_delivery.h"
#include "stats/install_report.h"
#include "support/test_env.h"
#include "system/processes.h"
#include "test_manifest.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

using namespace SOUI;

// Drives a real wizard window through its install and complete pages and checks what it shows at
// each stage. Each test puts its server rules, manifest and scripted answers in place before the
// step that uses them, then pumps messages on the test thread until the page changes or the window
// goes. Question boxes open inside that pumping and are answered from the script in answerer_,
// which also records their texts. InstallPageTest holds the shared helpers, and three
// parameterised suites inherit them for the bar's values, the failure questions and the ways out.
const wchar_t kDownloadFailed[] = L"下载文件出错，需要重试吗？";
const wchar_t kExtractFailed[] = L"解压文件出错，需要重试吗？";

struct SlideRow {
  const wchar_t* title;
  const wchar_t* line1;
  const wchar_t* line2;
};

class InstallPageTest : public WizardTest {
 protected:
  // From the module page into the install page with the proposed folders.
  void StartInstalling() {
    ASSERT_TRUE(WaitForModulePage());
    ASSERT_TRUE(Click(L"btn_next_to_choose_res_directory"));
    ASSERT_TRUE(Click(L"next1"));
    ASSERT_EQ(Page(), nivora::kPageInstall);
  }
  bool WaitForCompletePage() {
    return PumpUntil([&] { return Page() == nivora::kPageComplete || !dlg_->IsWindow(); }) &&
           Page() == nivora::kPageComplete;
  }
  // Through a whole install to the complete page, with an idle launcher that reports its
  // start in the install folder (installDir_).
  void CompleteWithIdleLauncher() {
    ServeManifest(TestManifest());
    StartWizard();
    StartInstalling();
    ASSERT_TRUE(WaitForCompletePage());
    installDir_ = service_->GetInstallDir();
    DeleteFileW((installDir_ + L"\\started.txt").c_str());
    ASSERT_FALSE(testprocs::CopyIdleProgram(installDir_, L"Portal.exe").empty());
  }
  std::wstring installDir_;
  int VisibleInstallAnimation() const {
    int shown = -1;
    for (int i = 0; i < 4; ++i) {
      if (Visible((L"animate_install" + std::to_wstring(i + 1)).c_str())) shown = shown == -1 ? i : 99;
    }
    return shown;
  }
  void ExpectSlogans(const SlideRow& row) {
    EXPECT_EQ(TextOf(L"title"), row.title);
    EXPECT_EQ(TextOf(L"textline1"), row.line1);
    EXPECT_EQ(TextOf(L"textline2"), row.line2);
  }
  int BarValue() const {
    auto* bar = dlg_->FindChildByName2<SProgress>(L"progress");
    return bar != nullptr ? bar->GetValue() : -1;
  }
};

// The server holds the wall-paper package half-way, which keeps the install page up while
// the test fires two slideshow ticks; released, the install ends on the complete page.
TEST_F(InstallPageTest, SlideshowThenCompletePage) {
  // The hold point comes from the served file's real size, so it stays half-way when the package
  // changes. A size of 0 would leave nothing to hold, hence the check.
  const int64_t package = nivora::FileSizeOf(testserver::ServedPath(L"packages\\WallPaper.7z"));
  ASSERT_GT(package, 0);
  ASSERT_TRUE(testserver::SetRules(R"({"/packages/WallPaper.7z": {"hold": )" + std::to_string(package / 2) + "}}"));
  ServeManifest(TestManifest());
  StartWizard();
  StartInstalling();
  EXPECT_EQ(VisibleInstallAnimation(), 0);
  EXPECT_EQ(dlg_->SlideIndex(), 0);
  EXPECT_FALSE(Visible(L"btn_close")) << "no close button while installing";
  EXPECT_EQ(Element(L"btn_min")->GetWindowRect().right, 340) << "minimise takes the corner";
  // The first two slides share these texts, so only the animation tells slide 0 from slide 1. The
  // slogans first change at slide 2.
  ExpectSlogans({L"壁纸商店 海量资源下载", L"独家内嵌壁纸商店 收录海量资源", L"ACG、游戏、MMD....只有你想要的"});
  // Waits for the bar to leave 0, so the ticks below fall into a download that is already under
  // way.
  ASSERT_TRUE(PumpUntil([&] { return TextOf(L"text_installing") == L"正在下载文件..." && BarValue() > 0; }));

  FireTimer(nivora::kSlideshowTimer);
  EXPECT_EQ(VisibleInstallAnimation(), 1);
  ExpectSlogans({L"壁纸商店 海量资源下载", L"独家内嵌壁纸商店 收录海量资源", L"ACG、游戏、MMD....只有你想要的"});
  Screenshot(L"page3_install");

  FireTimer(nivora::kSlideshowTimer);
  ASSERT_EQ(Page(), nivora::kPageInstall) << "the held package keeps the install going";
  EXPECT_EQ(VisibleInstallAnimation(), 2);
  ExpectSlogans({L"动态交互壁纸", L"采用自主研发的高性能内核", L"占用资源极低 小身板大能量"});
  EXPECT_GT(BarValue(), 0);
  // Without a migration a complete download stands at 89, so a held one cannot be above that. The
  // exact value depends on how much has arrived, which is why the percent text is compared with
  // the bar and not with a constant.
  EXPECT_LE(BarValue(), 89);
  EXPECT_EQ(TextOf(L"text_installing"), L"正在下载文件...");
  EXPECT_EQ(TextOf(L"text_percent"), std::to_wstring(BarValue()) + L"%");

  ASSERT_TRUE(testserver::ReleaseHeld());
  ASSERT_TRUE(WaitForCompletePage());
  EXPECT_EQ(BarValue(), 99) << "extraction after a download without migration";
  EXPECT_EQ(TextOf(L"text_main_version"), L"v2.0.2");
  EXPECT_EQ(VisibleInstallAnimation(), -1);
  EXPECT_TRUE(Visible(L"animate_install_finished"));
  EXPECT_TRUE(Visible(L"btn_close"));
  // With the close button back in the corner, the minimise button sits 30 pixels further left than
  // the 340 checked during the install.
  EXPECT_EQ(Element(L"btn_min")->GetWindowRect().right, 310);
  Screenshot(L"page4_complete");

  // The install report waits in the delivery's queue (this program never starts its worker).
  const auto& queue = nivora::DataDelivery::Instance().Queued();
  // Must stop the test when the queue is empty, because back() on an empty container is undefined.
  ASSERT_FALSE(queue.empty());
  EXPECT_EQ(queue.back().body, nivora::BuildInstallReport(0));
}

struct Step {
  UINT message;
  // Progress within the step's own phase, not the value of the whole bar.
  int percent;
};

struct BarCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique in its suite.
  const char* name;
  // Sent in this order; value and status describe the window after the last one.
  std::vector<Step> steps;
  int value;
  const wchar_t* status;
};

class ProgressTableTest : public InstallPageTest, public ::testing::WithParamInterface<BarCase> {};

// The service's messages sent straight to the window, as its service window would post them.
TEST_P(ProgressTableTest, BarShowsTheWeightedValue) {
  ServeManifest(TestManifest());
  StartWizard();
  ASSERT_TRUE(WaitForModulePage());
  for (const Step& step : GetParam().steps) {
    LPARAM record = 0;
    if (step.message == nivora::WM_UI_MIGRATION_PROGRESS) {
      record = reinterpret_cast<LPARAM>(new nivora::MigrationProgress{step.percent, 1, 1, L"a", L"b"});
    } else if (step.message == nivora::WM_UI_DOWNLOAD_PROGRESS) {
      record = reinterpret_cast<LPARAM>(new nivora::DownloadProgress{step.percent, 1, 1, L"Main"});
    } else {
      // Every message other than the two above gets an ExtractProgress, so a new kind of step
      // needs a branch of its own.
      record = reinterpret_cast<LPARAM>(new nivora::ExtractProgress{step.percent, 1, 1, L"Main"});
    }
    // Sending, unlike posting, returns only after the window has handled the message, so the bar
    // can be read straight after the loop without pumping.
    dlg_->SendMessage(step.message, step.message == nivora::WM_UI_MIGRATION_PROGRESS ? 0 : 1, record);
  }
  EXPECT_EQ(BarValue(), GetParam().value);
  EXPECT_EQ(TextOf(L"text_percent"), std::to_wstring(GetParam().value) + L"%");
  EXPECT_EQ(TextOf(L"text_installing"), GetParam().status);
}

constexpr UINT kMigration = nivora::WM_UI_MIGRATION_PROGRESS;
constexpr UINT kDownload = nivora::WM_UI_DOWNLOAD_PROGRESS;
constexpr UINT kExtract = nivora::WM_UI_EXTRACT_PROGRESS;
const wchar_t kMigrating[] = L"正在迁移资源文件...";
const wchar_t kDownloading[] = L"正在下载文件...";
const wchar_t kExtracting[] = L"正在解压文件...";

// With a migration the phases take 30, 60 and 10 points: a half download after it gives 30 + 30 =
// 60, and a half extraction after both gives 90 + 5 = 95. Without one, a full download ends at 89
// and a full extraction at 99. Extraction starts where the download's share ends even if no
// download was reported, so ExtractAlone gives 99 and ExtractAfterMigration 100.
INSTANTIATE_TEST_SUITE_P(
    Phases, ProgressTableTest,
    ::testing::Values(BarCase{"MigrationFull", {{kMigration, 100}}, 30, kMigrating},
                      BarCase{"MigrationHalf", {{kMigration, 50}}, 15, kMigrating},
                      BarCase{"DownloadWithoutMigration", {{kDownload, 100}}, 89, kDownloading},
                      BarCase{"DownloadAfterMigration", {{kMigration, 100}, {kDownload, 100}}, 90, kDownloading},
                      BarCase{"DownloadHalfAfterMigration", {{kMigration, 100}, {kDownload, 50}}, 60, kDownloading},
                      BarCase{"ExtractAfterDownload", {{kDownload, 100}, {kExtract, 100}}, 99, kExtracting},
                      BarCase{"ExtractAlone", {{kExtract, 100}}, 99, kExtracting},
                      BarCase{"ExtractAfterMigration", {{kMigration, 100}, {kExtract, 100}}, 100, kExtracting},
                      BarCase{"ExtractAfterBoth", {{kMigration, 100}, {kDownload, 100}, {kExtract, 100}}, 100,
                              kExtracting},
                      BarCase{"ExtractHalfAfterBoth", {{kMigration, 100}, {kDownload, 100}, {kExtract, 50}}, 95,
                              kExtracting}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  // The test server's rules as JSON, keyed by request path; "{}" holds none.
  const char* rules;
  const char* wallPaperPackage;
  Answer lastAnswer;  // after one 继续安装
  const wchar_t* question;
  size_t wallPaperRequests;  // the manifest's HEAD, then one GET per attempt
};

class FailureQuestionTest : public InstallPageTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureQuestionTest, AsksAfterEveryFailedAttemptUntilTheUserQuits) {
  const FailureCase& c = GetParam();
  ASSERT_TRUE(testserver::SetRules(c.rules));
  ManifestChoices choices;
  choices.wallPaperPackage = c.wallPaperPackage;
  ServeManifest(TestManifest(choices));
  // The first answer starts a second attempt, which fails in the same way because the rules stay
  // in force. The second answer then ends the wizard.
  answerer_->Then(Answer::kContinue);
  answerer_->Then(c.lastAnswer);
  const std::string package = std::string("/packages/") + c.wallPaperPackage;
  // Only the difference from this count is checked, so requests recorded before this test do not
  // matter.
  const size_t before = testserver::RecordedRequestsTo(package).size();
  StartWizard();
  StartInstalling();
  ASSERT_TRUE(PumpUntil([&] { return !dlg_->IsWindow(); }));
  PumpFor(50);
  EXPECT_TRUE(WizardEnded());
  // Exactly two questions also shows that the last answer did not start a third attempt.
  ASSERT_EQ(answerer_->Asked().size(), 2u);
  for (const AskedBox& asked : answerer_->Asked()) EXPECT_EQ(asked.text, c.question);
  EXPECT_TRUE(dlg_->downloadSeen);
  EXPECT_EQ(testserver::RecordedRequestsTo(package).size() - before, c.wallPaperRequests);
}

// The two cases differ in the phase that fails and in the way of leaving: the exit button in one,
// closing the box in the other. Both expect one HEAD and two GETs, 3 requests.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailureQuestionTest,
    ::testing::Values(FailureCase{"DownloadExit", R"({"/packages/WallPaper.7z": {"drop": 100}})", "WallPaper.7z",
                                  Answer::kExit, kDownloadFailed, 3},
                      // A package that failed to unpack is deleted, so the retry fetches it again.
                      FailureCase{"ExtractionBoxClosed", "{}", "Broken.7z", Answer::kCloseBox, kExtractFailed, 3}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(InstallPageTest, RetryAfterADownloadFailureCompletesTheInstall) {
  ASSERT_TRUE(testserver::SetRules(R"({"/packages/WallPaper.7z": {"drop": 100}})"));
  ServeManifest(TestManifest());
  // The callback runs before the button is clicked, so the drop rule is already lifted when the
  // second attempt begins.
  answerer_->Then(Answer::kContinue, [] { testserver::SetRules("{}"); });
  StartWizard();
  StartInstalling();
  ASSERT_TRUE(WaitForCompletePage());
  ASSERT_EQ(answerer_->Asked().size(), 1u);
  EXPECT_EQ(answerer_->Asked()[0].text, kDownloadFailed);
  EXPECT_TRUE(Visible(L"animate_install_finished"));
}

// A system that refuses new threads (out of memory or handles).
HANDLE RefuseThread(unsigned(__stdcall*)(void*), void*) { return nullptr; }

TEST_F(InstallPageTest, InstallThreadThatCannotStartAsksTheDownloadQuestion) {
  ServeManifest(TestManifest());
  StartWizard();
  ASSERT_TRUE(WaitForModulePage());
  // Set between the module page and the clicks, so the wizard gets this far with its normal thread
  // starter and only the install meets the refusal. StartInstalling does both parts in one go and
  // would leave no room for this.
  service_->SetThreadStarterForTesting(RefuseThread);
  // Restores normal thread starting before the retry is clicked, so the second attempt can run to
  // the complete page.
  answerer_->Then(Answer::kContinue, [&] { service_->SetThreadStarterForTesting(nullptr); });
  ASSERT_TRUE(Click(L"btn_next_to_choose_res_directory"));
  ASSERT_TRUE(Click(L"next1"));
  ASSERT_TRUE(WaitForCompletePage()) << "the wizard waits for ever";
  ASSERT_EQ(answerer_->Asked().size(), 1u);
  EXPECT_EQ(answerer_->Asked()[0].text, kDownloadFailed);
}

struct LeaveCase {
  const char* name;
  bool finish;  // the finish button, else the window's close
};

class CompletePageTest : public InstallPageTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(CompletePageTest, LeavingLaunchesOnlyThroughTheFinishButton) {
  ASSERT_NO_FATAL_FAILURE(CompleteWithIdleLauncher());
  const std::wstring installDir = installDir_;

  if (GetParam().finish) {
    ASSERT_TRUE(Click(L"btn_finished"));
  } else {
    dlg_->SendMessage(WM_CLOSE);
  }
  PumpFor(50);
  EXPECT_TRUE(WizardEnded());
  EXPECT_TRUE(answerer_->Asked().empty()) << "no question on the last page";
  if (GetParam().finish) {
    const DWORD launched = testprocs::WaitForLaunchedProcess(installDir);
    ASSERT_NE(launched, 0u) << "the product was not started";
    nivora::KillProcess({L"Portal.exe"}, {installDir});
  } else {
    PumpFor(3000);
    EXPECT_FALSE(nivora::FileSizeOf(installDir + L"\\started.txt") > 0);
    EXPECT_FALSE(nivora::IsAnyProcessRunning({L"Portal.exe"}, {installDir}));
  }
}

bool ShellDoesNotAnswer(const std::wstring&) { return false; }
bool Elevated() { return true; }
nivora::UniqueHandle NoShellToken() { return nivora::UniqueHandle(); }

// An elevated installer whose desktop shell neither answers nor lends its token does not
// start the product with its own rights: it says how to start it, then ends.
TEST_F(InstallPageTest, FinishWithoutTheDesktopUserTellsHowToStartTheProduct) {
  ASSERT_NO_FATAL_FAILURE(CompleteWithIdleLauncher());
  const std::wstring installDir = installDir_;
  dlg_->launchWays = {&ShellDoesNotAnswer, &Elevated, &NoShellToken};
  answerer_->Then(Answer::kContinue);

  ASSERT_TRUE(Click(L"btn_finished"));
  PumpFor(50);
  EXPECT_TRUE(WizardEnded());
  ASSERT_EQ(answerer_->Asked().size(), 1u);
  EXPECT_EQ(answerer_->Asked()[0].text, L"请从桌面快捷方式启动 Nivora。");
  EXPECT_EQ(answerer_->Asked()[0].type, 0) << "a notice, not a question";
  // A start would have created the process before the click returned.
  EXPECT_FALSE(nivora::IsAnyProcessRunning({L"Portal.exe"}, {installDir}));
  EXPECT_FALSE(nivora::FileSizeOf(installDir + L"\\started.txt") > 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, CompletePageTest,
                         ::testing::Values(LeaveCase{"Finish", true}, LeaveCase{"Close", false}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wizardtest
