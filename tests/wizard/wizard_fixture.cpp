/*
 * Runs the real main window on the test thread and works it through messages and clicks. SetUp
 * points the engine at the test server and clears earlier traces; the test then serves a manifest,
 * writes its records and calls StartWizard. The window helpers go through dlg_, so they can be
 * used only after that call. Waiting goes through PumpUntil, which also notes the quit message
 * that WizardEnded looks for.
 */
#include "wizard_fixture.h"

#include <vector>

#include "common/files.h"
#include "common/paths.h"
#include "common/text.h"
#include "server/test_server_client.h"
#include "support/message_pump.h"
#include "support/test_env.h"
#include "system/default_folders.h"

namespace wizardtest {

using namespace SOUI;

namespace {

constexpr DWORD kPatienceMs = 60 * 1000;
// The longest period Windows gives a timer (USER_TIMER_MAXIMUM): about 24 days.
constexpr UINT kNeverMs = 0x7FFFFFFF;

// Services are never deleted: a manifest or install thread of an ended test may still
// report to its window.
std::vector<std::unique_ptr<nivora::InstallService>>& Services() {
  // Holding pointers keeps each service at its address when the vector grows, so service_ and the
  // window's reference stay valid.
  static std::vector<std::unique_ptr<nivora::InstallService>> services;
  return services;
}

}  // namespace

std::wstring ScreenFolder() {
  const std::wstring folder = testenv::ScratchFolder() + L"\\screens";
  nivora::CreateFolderTree(folder);
  return folder;
}

std::wstring WizardTest::DefaultInstallFolder() { return nivora::GetAppDataPath() + L"\\Nivora"; }

std::wstring WizardTest::DefaultResourceFolderPath() { return nivora::GetAppDataPath() + L"\\NivoraResource"; }

std::wstring WizardTest::DataFolder() const { return testenv::ScratchFolder() + L"\\data"; }

void WizardTest::SetUp() {
  records_ = std::make_unique<nivora::InstallationRecords>(DataFolder());
  const std::string ini = "[install]\r\nurlrequest=" + nivora::WideToUtf8(testenv::ServerUrl()) + "/install/\r\n";
  ASSERT_TRUE(nivora::WriteFileBytes(DataFolder() + L"\\devconfig.ini", nivora::Bytes(ini.begin(), ini.end())));
  // Rules stay on the server between tests; without this a 503 or a hold would carry over.
  ASSERT_TRUE(testserver::SetRules("{}"));
  // Defaults land on the system drive, not on the host's root folder behind Z:.
  onlySystemDrive_ = std::make_unique<testdrives::OnlySystemDriveFixed>();
  ASSERT_TRUE(onlySystemDrive_->ok());
  // Removed so that a test can tell from the disk whether the wizard created them.
  nivora::DeletePath(DefaultInstallFolder());
  nivora::DeletePath(DefaultResourceFolderPath());
  answerer_ = std::make_unique<ModalAnswerer>(ScreenFolder());
}

void WizardTest::TearDown() {
  // dlg_ is null when the test never called StartWizard, and the window may already have closed
  // itself.
  if (dlg_ && dlg_->IsWindow()) dlg_->DestroyWindow();
  // Messages still queued are handled while the dialog object exists; only then is it deleted.
  PumpFor(50);
  dlg_.reset();
  answerer_.reset();
  onlySystemDrive_.reset();
  records_.reset();
}

void WizardTest::ServeManifest(const std::string& text) {
  std::string manifest = text;
  const std::string server = nivora::WideToUtf8(testenv::ServerUrl());
  // Each pass replaces one three-character "{S}" and searches again from the start, until none is
  // left.
  for (size_t at; (at = manifest.find("{S}")) != std::string::npos;) manifest.replace(at, 3, server);
  ASSERT_TRUE(testserver::PutFile(L"install/widgets_config.nivo", manifest));
}

void WizardTest::StartWizard() {
  Services().push_back(std::make_unique<nivora::InstallService>());
  service_ = Services().back().get();
  dlg_ = std::make_unique<nivora::CMainDlg>(*service_);
  // Both periods have to be set before the window is created and initialised, so that timers
  // started there already use them.
  dlg_->minStartPageMs = kNeverMs;
  dlg_->slideshowMs = kNeverMs;
  ASSERT_NE(dlg_->Create(GetActiveWindow(), 0, 0, 0, 0), nullptr);
  dlg_->SendMessage(WM_INITDIALOG);
  dlg_->CenterWindow();
  dlg_->ShowWindow(SW_SHOWNORMAL);
}

// The main window's end posts the application's quit: noted, not acted on.
bool WizardTest::PumpUntil(const std::function<bool()>& done) {
  return testenv::PumpUntil(done, kPatienceMs, &quitPosted_);
}

void WizardTest::PumpFor(DWORD ms) {
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
  // 0x20, or 32 ms.
  const DWORD start = GetTickCount();
  PumpUntil([&] { return GetTickCount() - start >= ms; });
}

bool WizardTest::WaitForModulePage() {
  // Also stops waiting when the window closes, as it does after a declined connection question; no
  // timer is sent then.
  if (!PumpUntil([&] { return dlg_->manifestReady || !dlg_->IsWindow(); }) || !dlg_->IsWindow()) return false;
  if (!dlg_->minTimeElapsed) FireTimer(nivora::kMinStartPageTimer);
  return Page() == nivora::kPageModules;
}

void WizardTest::FireTimer(UINT_PTR timer) { dlg_->SendMessage(WM_TIMER, timer); }

// Searches the whole element tree, because a tab control can sit inside a page of another one.
static bool Sliding(SWindow* root) {
  if (root->IsClass(STabCtrl::GetClassName()) && static_cast<STabCtrl*>(root)->IsAnimating()) return true;
  for (int i = 0; i < root->GetChildrenCount(); ++i) {
    if (Sliding(root->GetChild(i))) return true;
  }
  return false;
}

bool WizardTest::Click(const wchar_t* name) {
  if (!dlg_->IsWindow()) return false;
  // The element's rectangle is read only after the slide; read earlier, it could send the click to
  // the wrong place.
  PumpUntil([&] { return !Sliding(dlg_->GetRoot()); });
  SWindow* element = Element(name);
  // Passing true includes the parents, so an element on a hidden page is refused.
  if (element == nullptr || !element->IsVisible(true)) return false;
  ClickAt(dlg_->m_hWnd, element->GetWindowRect(), false);
  return true;
}

bool WizardTest::ClickItem(int position) {
  PumpUntil([&] { return !Sliding(dlg_->GetRoot()); });
  auto* list = dlg_->FindChildByName2<SListView>(L"download_listview");
  SItemPanel* item = list != nullptr ? list->GetItemPanel(position) : nullptr;
  if (item == nullptr) return false;
  ClickAt(dlg_->m_hWnd, item->GetWindowRect(), false);
  return true;
}

int WizardTest::Page() const {
  auto* tabs = dlg_->FindChildByName2<STabCtrl>(L"tab_main");
  // -1 is no page's index, so a missing tab control fails every page comparison.
  return tabs != nullptr ? tabs->GetCurSel() : -1;
}

int WizardTest::ConfigPage() const {
  auto* tabs = dlg_->FindChildByName2<STabCtrl>(L"tab_config");
  return tabs != nullptr ? tabs->GetCurSel() : -1;
}

SWindow* WizardTest::Element(const wchar_t* name) const { return dlg_->FindChildByName(name); }

std::wstring WizardTest::TextOf(const wchar_t* name) const {
  SWindow* element = Element(name);
  // The placeholder makes a misspelt or absent element readable in the failure message.
  return element != nullptr ? element->GetWindowText() : L"(missing)";
}

std::wstring WizardTest::InstallFolderBox() const {
  SWindow* box = dlg_->FindChildByID(1000);
  return box != nullptr ? box->GetWindowText() : L"(missing)";
}

std::wstring WizardTest::ResourceFolderBox() const {
  SWindow* box = dlg_->FindChildByID(1011);
  return box != nullptr ? box->GetWindowText() : L"(missing)";
}

// Asks about the element without the parent check that Click makes. A missing element counts as
// not visible.
bool WizardTest::Visible(const wchar_t* name) const {
  SWindow* element = Element(name);
  return element != nullptr && element->IsVisible();
}

bool WizardTest::Enabled(const wchar_t* name) const {
  SWindow* element = Element(name);
  // A missing element counts as not enabled.
  return element != nullptr && !element->IsDisabled();
}

void WizardTest::Screenshot(const std::wstring& name) {
  // Waits for a slide to end, so the picture shows one settled page.
  PumpUntil([&] { return !Sliding(dlg_->GetRoot()); });
  SOffscreenImage image;
  ASSERT_TRUE(dlg_->RenderOffscreen(image));
  EXPECT_TRUE(image.SavePng(ScreenFolder() + L"\\" + name + L".png"));
}

}  // namespace wizardtest
