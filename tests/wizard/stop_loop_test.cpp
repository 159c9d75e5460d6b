// "next1": the stop loop over the earlier installation's processes, then the install page.
#include <gtest/gtest.h>

#include "common/files.h"
#include "common/text.h"
#include "idle_processes.h"
#include "support/test_env.h"
#include "system/processes.h"
#include "test_manifest.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

const wchar_t kRunningQuestion[] = L"检测到Nivora正在运行，确定要强制关闭并继续安装吗？";

class StopLoopTest : public WizardTest {
 protected:
  // A current-generation installation whose program folder is the test's own.
  void RecordPreviousInstallation() {
    program_ = testenv::ScratchFolder() + L"\\stop_loop\\program";
    nivora::DeletePath(program_);
    ASSERT_TRUE(nivora::CreateFolderTree(program_));
    records_->SetUninstallValue(L"DisplayVersion", L"2.0.1");
    records_->SetUninstallValue(L"InstallLocation", program_);
    const std::wstring resources = testenv::ScratchFolder() + L"\\stop_loop\\wallpapers";
    ASSERT_TRUE(nivora::CreateFolderTree(resources));
    records_->SetProductValue(L"installBiZhiDir", resources);
  }
  // From the module page to the resource page, then "next1".
  void ClickThroughToNext() {
    ASSERT_TRUE(WaitForModulePage());
    ASSERT_TRUE(Click(L"btn_next_to_choose_res_directory"));
    ASSERT_TRUE(Click(L"next1"));
  }
  std::wstring program_;
};

// The installer's own image in the kill list, started from the recorded program folder,
// cannot be stopped (KillProcess spares the caller), so every confirmation is followed by
// the question again.
TEST_F(StopLoopTest, AsksAgainWhileAProductProcessKeepsRunning) {
  RecordPreviousInstallation();
  wchar_t self[MAX_PATH] = {};
  const std::wstring selfPath(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
  records_->SetUninstallValue(L"InstallLocation", selfPath.substr(0, selfPath.find_last_of(L'\\')));
  ManifestChoices choices;
  choices.dockProcesses = nivora::WideToUtf8(testprocs::OwnImageName());
  ServeManifest(TestManifest(choices));
  StartWizard();
  answerer_->Then(Answer::kContinue);
  answerer_->Then(Answer::kContinue);
  answerer_->Then(Answer::kExit);
  ClickThroughToNext();
  PumpFor(50);

  ASSERT_EQ(answerer_->Asked().size(), 3u);
  for (const AskedBox& asked : answerer_->Asked()) EXPECT_EQ(asked.text, kRunningQuestion);
  EXPECT_TRUE(WizardEnded()) << "declining ends the installer";
  EXPECT_EQ(Page(), nivora::kPageResourceFolder) << "nothing was installed";
  EXPECT_TRUE(service_->GetInstallDir().empty());
}

TEST_F(StopLoopTest, StopsTheRunningProductAndStartsTheInstall) {
  RecordPreviousInstallation();
  const std::wstring portal = testprocs::CopyIdleProgram(program_, L"Portal.exe");
  ASSERT_FALSE(portal.empty());
  testprocs::IdleProcess running(portal);
  ASSERT_TRUE(running.started());
  ServeManifest(TestManifest());
  StartWizard();
  answerer_->Then(Answer::kContinue);
  ClickThroughToNext();

  EXPECT_EQ(answerer_->Asked().size(), 1u);
  DWORD exitCode = 1;
  EXPECT_TRUE(running.WaitForExit(exitCode));
  EXPECT_EQ(exitCode, 0u) << "terminated by the stop loop";
  EXPECT_EQ(Page(), nivora::kPageInstall);
  EXPECT_EQ(service_->GetInstallDir(), program_);
  // Let the install end before the next test reads the product's records.
  ASSERT_TRUE(PumpUntil([&] { return Page() == nivora::kPageComplete || !dlg_->IsWindow(); }));
  EXPECT_EQ(Page(), nivora::kPageComplete);
}

TEST_F(StopLoopTest, NothingToStopWithoutAnEarlierInstallation) {
  ManifestChoices choices;
  choices.dockProcesses = nivora::WideToUtf8(testprocs::OwnImageName());
  ServeManifest(TestManifest(choices));
  StartWizard();
  ClickThroughToNext();
  EXPECT_TRUE(answerer_->Asked().empty());
  EXPECT_EQ(Page(), nivora::kPageInstall);
  ASSERT_TRUE(PumpUntil([&] { return Page() == nivora::kPageComplete || !dlg_->IsWindow(); }));
  EXPECT_EQ(Page(), nivora::kPageComplete);
}

}  // namespace
}  // namespace wizardtest
