// The start page: its minimum time, the manifest's arrival, the connection question and
// the close question.
#include <gtest/gtest.h>

#include "server/test_server_client.h"
#include "test_manifest.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

const wchar_t kConnectionQuestion[] = L"无法连接到服务器，确定要退出安装吗？";
const wchar_t kCloseQuestion[] = L"正在安装中，确定要退出吗？";
// The path as the server records it: the base "/install/" that SetUp writes into devconfig.ini,
// then the manifest's file name.
const char kManifestPath[] = "/install/widgets_config.nivo";

using StartPageTest = WizardTest;

// The test plays the clock: the minimum time's timer fires when the test sends it, and
// the server holds the manifest until the test lets it go.
TEST_F(StartPageTest, EarlyManifestWaitsForTheMinimumTime) {
  ServeManifest(TestManifest());
  StartWizard();
  Screenshot(L"page0_request");
  // The window's own timer is stretched to about 24 days, so the page cannot move on by itself
  // while the manifest arrives.
  ASSERT_TRUE(PumpUntil([&] { return dlg_->manifestReady; }));
  EXPECT_EQ(Page(), nivora::kPageRequest) << "the manifest alone does not end the start page";
  EXPECT_TRUE(Visible(L"animate_request_install_menifest"));

  // FireTimer uses SendMessage, which returns after the window has handled the timer, so the page
  // can be checked without pumping.
  FireTimer(nivora::kMinStartPageTimer);
  EXPECT_TRUE(dlg_->minTimeElapsed);
  EXPECT_EQ(Page(), nivora::kPageModules) << "shown as soon as the time is up";
  EXPECT_FALSE(Visible(L"animate_request_install_menifest"));
}

TEST_F(StartPageTest, LateManifestShowsTheModulePageAtOnce) {
  ServeManifest(TestManifest());
  ASSERT_TRUE(testserver::SetRules(R"({"/install/widgets_config.nivo": {"hold": 0}})"));
  // The server's record may already hold requests from other tests, so only the growth is counted.
  const size_t before = testserver::RecordedRequestsTo(kManifestPath).size();
  StartWizard();
  // Waits until the request has reached the server, so that the timer fires while the manifest is
  // really being held.
  ASSERT_TRUE(PumpUntil([&] { return testserver::RecordedRequestsTo(kManifestPath).size() > before; }));
  FireTimer(nivora::kMinStartPageTimer);
  EXPECT_TRUE(dlg_->minTimeElapsed);
  EXPECT_FALSE(dlg_->manifestReady) << "the server holds the manifest";
  EXPECT_EQ(Page(), nivora::kPageRequest) << "the time alone does not end the start page";

  ASSERT_TRUE(testserver::ReleaseHeld());
  ASSERT_TRUE(PumpUntil([&] { return dlg_->manifestReady; }));
  EXPECT_EQ(Page(), nivora::kPageModules) << "shown as soon as the manifest is there";
}

// Answers are given in order, one for each failed request. manifestRequests is the first request
// plus one for each kContinue: two retries and an exit make 3.
struct FailureCase {
  const char* name;
  std::vector<Answer> answers;
  size_t manifestRequests;
};

class ConnectionQuestionTest : public WizardTest, public ::testing::WithParamInterface<FailureCase> {};

// The server answers every manifest request with 503, so only the user's answer can end the
// sequence.
TEST_P(ConnectionQuestionTest, AsksAfterEveryFailureUntilTheUserQuits) {
  const FailureCase& c = GetParam();
  ASSERT_TRUE(testserver::SetRules(R"({"/install/widgets_config.nivo": {"status": 503}})"));
  for (Answer answer : c.answers) answerer_->Then(answer);
  const size_t before = testserver::RecordedRequestsTo(kManifestPath).size();
  StartWizard();
  ASSERT_TRUE(PumpUntil([&] { return !dlg_->IsWindow(); }));
  // The window can be gone before its quit message has been pumped, and WizardEnded needs both.
  PumpFor(50);
  EXPECT_TRUE(WizardEnded());
  ASSERT_EQ(answerer_->Asked().size(), c.answers.size());
  for (const AskedBox& asked : answerer_->Asked()) {
    EXPECT_EQ(asked.text, kConnectionQuestion);
    EXPECT_EQ(asked.type, 1);
  }
  EXPECT_EQ(testserver::RecordedRequestsTo(kManifestPath).size() - before, c.manifestRequests);
  EXPECT_EQ(Page(), nivora::kPageRequest) << "the start page stays while the user retries";
  EXPECT_EQ(answerer_->Unexpected(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConnectionQuestionTest,
    ::testing::Values(FailureCase{"Exit", {Answer::kExit}, 1},
                      FailureCase{"RetryThenExit", {Answer::kContinue, Answer::kContinue, Answer::kExit}, 3},
                      FailureCase{"BoxClosed", {Answer::kCloseBox}, 1}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The first request fails with 503. The callback that comes with the answer puts a good manifest
// in place and clears the rule, so the retry succeeds: one question, two requests.
TEST_F(StartPageTest, RetryAfterAFailureReachesTheModulePage) {
  ASSERT_TRUE(testserver::SetRules(R"({"/install/widgets_config.nivo": {"status": 503}})"));
  answerer_->Then(Answer::kContinue, [&] {
    ServeManifest(TestManifest());
    testserver::SetRules("{}");
  });
  // Taken before the window starts, so that the failed request is counted as well.
  const size_t before = testserver::RecordedRequestsTo(kManifestPath).size();
  StartWizard();
  ASSERT_TRUE(WaitForModulePage());
  EXPECT_EQ(answerer_->Asked().size(), 1u);
  EXPECT_EQ(testserver::RecordedRequestsTo(kManifestPath).size() - before, 2u);
}

// A system that refuses new threads (out of memory or handles).
HANDLE RefuseThread(unsigned(__stdcall*)(void*), void*) { return nullptr; }

// The first request runs on a real thread and fails with 503. The answer's callback then swaps the
// thread starter, so the retry gets no thread at all; it must lead to the same question again,
// since no result would ever arrive.
TEST_F(StartPageTest, ManifestThreadThatCannotStartAsksTheConnectionQuestion) {
  ASSERT_TRUE(testserver::SetRules(R"({"/install/widgets_config.nivo": {"status": 503}})"));
  answerer_->Then(Answer::kContinue, [&] { service_->SetThreadStarterForTesting(RefuseThread); });
  answerer_->Then(Answer::kExit);
  StartWizard();
  // PumpUntil gives up after a minute, so a wizard that hangs fails here instead of blocking the
  // run.
  ASSERT_TRUE(PumpUntil([&] { return WizardEnded(); })) << "the wizard waits for ever";
  ASSERT_EQ(answerer_->Asked().size(), 2u);
  for (const AskedBox& asked : answerer_->Asked()) EXPECT_EQ(asked.text, kConnectionQuestion);
}

// Covers both ways to close, the page's button and a WM_CLOSE message. Both must ask the same
// question, and only kExit may end the wizard.
TEST_F(StartPageTest, ClosingBeforeTheLastPageAsksFirst) {
  ServeManifest(TestManifest());
  StartWizard();
  ASSERT_TRUE(WaitForModulePage());

  // Queued before the click, because a modal box keeps the test thread busy until it is answered.
  answerer_->Then(Answer::kContinue);
  ASSERT_TRUE(Click(L"btn_close"));
  EXPECT_TRUE(dlg_->IsWindow()) << "继续安装 keeps the wizard";
  EXPECT_EQ(Page(), nivora::kPageModules);

  answerer_->Then(Answer::kExit);
  dlg_->SendMessage(WM_CLOSE);
  // The quit message has to be pumped before WizardEnded can see it.
  PumpFor(50);
  EXPECT_TRUE(WizardEnded());
  ASSERT_EQ(answerer_->Asked().size(), 2u);
  for (const AskedBox& asked : answerer_->Asked()) EXPECT_EQ(asked.text, kCloseQuestion);
}

}  // namespace
}  // namespace wizardtest
