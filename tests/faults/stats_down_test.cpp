// The statistics server down while the wizard installs: the real delivery runs (its
// window and worker, as the installer starts them) and the wizard still reaches its
// complete page and ends through its finish button, which starts the product.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "build_settings.h"
#include "common/text.h"
#include "idle_processes.h"
#include "net/http_get_to_memory.h"
#include "server/test_server_client.h"
#include "stats/data_delivery.h"
#include "support/test_env.h"
#include "system/processes.h"
#include "test_manifest.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

const wchar_t kStalledPath[] = L"/statistical/put/nivoraInstall";

struct StatsDownCase {
  const char* name;
  // Before the install, the worker is handed a report to a statistics server that
  // accepts it and never answers, so the wizard's own report waits behind it.
  bool workerStuck;
};

void PrintTo(const StatsDownCase& c, std::ostream* os) { *os << c.name; }

class StatsDownTest : public WizardTest, public ::testing::WithParamInterface<StatsDownCase> {
 protected:
  // The address the installer reports to must not answer at all (the test builds keep
  // the product's own address, which nothing here serves).
  static std::string ReportAddressAnswer() {
    std::vector<char> body;
    nivora::HttpGetToMemory probe(nivora::Utf8ToWide(NIVORA_STATS_URL), &body);
    return probe.Perform() ? "an answer" : probe.ErrorText();
  }
};

TEST_P(StatsDownTest, WizardFinishesNormally) {
  const std::string answer = ReportAddressAnswer();
  if (answer.compare(0, 11, "httpcode:0,") != 0) {
    GTEST_SKIP() << "the statistics address of this build answers (" << answer << ")";
  }
  nivora::DataDelivery& delivery = nivora::DataDelivery::Instance();
  delivery.Start();
  ASSERT_TRUE(PumpUntil([&] { return delivery.IsReady(); })) << "the delivery worker never started";
  const std::wstring stalled = testserver::FaultUrl(L"stall=0", kStalledPath);
  const std::string stalledPath = nivora::WideToUtf8(stalled.substr(testenv::ServerUrl().size()));
  if (GetParam().workerStuck) {
    delivery.Enqueue({stalled, "{\"stuck\": true}"});
    ASSERT_TRUE(PumpUntil([&] { return !testserver::RecordedRequestsTo(stalledPath).empty(); }))
        << "the worker never reached the stalled server";
  }

  ServeManifest(TestManifest());
  StartWizard();
  ASSERT_TRUE(WaitForModulePage());
  ASSERT_TRUE(Click(L"btn_next_to_choose_res_directory"));
  ASSERT_TRUE(Click(L"next1"));
  ASSERT_TRUE(PumpUntil([&] { return Page() == nivora::kPageComplete || !dlg_->IsWindow(); }));
  ASSERT_EQ(Page(), nivora::kPageComplete);
  EXPECT_TRUE(answerer_->Asked().empty()) << "a failure question was asked";
  // The report went to the worker, which nobody waits for.
  EXPECT_TRUE(delivery.Queued().empty());

  const std::wstring installDir = service_->GetInstallDir();
  ASSERT_FALSE(testprocs::CopyIdleProgram(installDir, L"Portal.exe").empty());
  ASSERT_TRUE(Click(L"btn_finished"));
  PumpFor(50);
  EXPECT_TRUE(WizardEnded());
  EXPECT_NE(testprocs::WaitForLaunchedProcess(installDir), 0u) << "the product was not started";
  nivora::KillProcess({L"Portal.exe"}, {installDir});
  if (GetParam().workerStuck) {
    // Still the one report: the worker has not got past the stalled server.
    EXPECT_EQ(testserver::RecordedRequestsTo(stalledPath).size(), 1u);
  }
}

// The unreachable case first: once stuck, the process's one worker stays stuck for the
// rest of this program.
INSTANTIATE_TEST_SUITE_P(Stats, StatsDownTest,
                         ::testing::Values(StatsDownCase{"unreachable", false},
                                           StatsDownCase{"stalled_behind_another_report", true}),
                         [](const ::testing::TestParamInfo<StatsDownCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace wizardtest
