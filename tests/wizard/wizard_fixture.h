// Common ground of the wizard tests: the real main window on the test thread with an
// install service of the test's own, the data folder pointing the engine at the test
// server, a clean set of product records, and helpers that work the window as a user
// would (mouse clicks on its elements) while its messages are pumped.
#ifndef NIVORA_TESTS_WIZARD_WIZARD_FIXTURE_H
#define NIVORA_TESTS_WIZARD_WIZARD_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/install_service.h"
#include "installation_records.h"
#include "kit/souistd.h"
#include "modal_answerer.h"
#include "ui/main_dlg.h"
#include "wine_drives.h"

namespace wizardtest {

// Where the pictures a person looks at go: the scratch folder's "screens".
std::wstring ScreenFolder();

class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::wstring DataFolder() const;
  // Serves the manifest text at the base address; "{S}" stands for the server's address.
  void ServeManifest(const std::string& text);
  // Creates, initialises and shows the main window (as the entry point does).
  void StartWizard();
  // Pumps messages until done() holds; false when it has not after a minute.
  bool PumpUntil(const std::function<bool()>& done);
  void PumpFor(DWORD ms);
  // Waits for the manifest's result, lets the start page's minimum time end (FireTimer) and
  // returns whether the module page is shown.
  bool WaitForModulePage();
  // The window's timer as Windows would fire it. The window's own timers are stretched
  // beyond any test's length, so they fire only when a test says.
  void FireTimer(UINT_PTR timer);
  // Clicks the named element (pumping first until no page slides); false when it is not
  // on screen.
  bool Click(const wchar_t* name);
  // Clicks the module list's item at position; false when it is not on screen.
  bool ClickItem(int position);
  int Page() const;
  int ConfigPage() const;
  SOUI::SWindow* Element(const wchar_t* name) const;
  std::wstring TextOf(const wchar_t* name) const;
  std::wstring InstallFolderBox() const;
  std::wstring ResourceFolderBox() const;
  bool Visible(const wchar_t* name) const;
  bool Enabled(const wchar_t* name) const;
  // The window is gone and the application's message loop was told to end.
  bool WizardEnded() const { return !dlg_->IsWindow() && quitPosted_; }
  // Offscreen picture of the main window saved as ScreenFolder()\name.png.
  void Screenshot(const std::wstring& name);

  // The folders proposed without an earlier installation.
  static std::wstring DefaultInstallFolder();
  static std::wstring DefaultResourceFolderPath();

  std::unique_ptr<nivora::InstallationRecords> records_;
  std::unique_ptr<testdrives::OnlySystemDriveFixed> onlySystemDrive_;
  nivora::InstallService* service_ = nullptr;  // kept for the process: workers may still report
  std::unique_ptr<nivora::CMainDlg> dlg_;
  std::unique_ptr<ModalAnswerer> answerer_;
  bool quitPosted_ = false;
};

}  // namespace wizardtest

#endif
