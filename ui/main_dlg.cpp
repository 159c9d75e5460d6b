// The main window's start page, page flow, ticks, stop loop, install start, close and finish.
#include "ui/main_dlg.h"

#include <shlobj.h>

#include <vector>

#include "common/paths.h"
#include "engine/embedded_package.h"
#include "system/default_folders.h"
#include "system/processes.h"
#include "system/program_folder_removal.h"
#include "system/product_launch.h"
#include "ui/msg_box.h"
#include "ui/test_adapter_flex.h"

namespace nivora {

using namespace SOUI;

namespace {

const wchar_t kUpgradeText[] = L"立即升级";
const wchar_t kConnectionQuestion[] = L"无法连接到服务器，确定要退出安装吗？";
const wchar_t kRunningQuestion[] = L"检测到Nivora正在运行，确定要强制关闭并继续安装吗？";
const wchar_t kCloseQuestion[] = L"正在安装中，确定要退出吗？";
const wchar_t kStartFromShortcutText[] = L"请从桌面快捷方式启动 Nivora。";
const wchar_t kOpenInBrowserText[] = L"请在浏览器中打开使用许可：";
const wchar_t kInstallFolderName[] = L"Nivora";
// Module indices travel as signed 8-bit values.
constexpr size_t kMaxListedModules = 128;
constexpr DWORD kAfterKillWaitMs = 200;

// The animation's picture is not drawn again: its frames go (megabytes that the install would
// otherwise find still in memory).
void DropPicture(SAnimateImgWnd* animation) {
  auto* skin = animation != nullptr ? dynamic_cast<SSkinImgList*>(animation->GetSkin()) : nullptr;
  if (skin != nullptr && skin->GetImage() != nullptr) skin->GetImage()->DropPixels();
}

}  // namespace

CMainDlg::CMainDlg(InstallService& service) : SHostWnd(L"LAYOUT:xml_mainwnd"), service_(service) {}

BOOL CMainDlg::OnInitDialog(HWND, LPARAM) {
  FindElements();
  const EmbeddedPackage package = FindEmbeddedPackage(SApplication::getSingleton().GetInstance());
  service_.Init(m_hWnd, package.mode, package.data, package.size);
  if ((service_.IsLegacyFound() || service_.IsPreviousFound()) && installButton_ != nullptr) {
    installButton_->SetWindowText(kUpgradeText);
  }
  SetTimer(kMinStartPageTimer, minStartPageMs);
  // The request's thread loads the network and security DLLs, which under Wine holds the
  // loader lock that showing the window waits for: it starts once the start page is up.
  AfterFirstFrame([this] { RequestManifest(); });
  return 0;
}

void CMainDlg::FindElements() {
  progress_ = FindChildByName2<SProgress>(L"progress");
  percentText_ = FindChildByName2<SStatic>(L"text_percent");
  statusText_ = FindChildByName2<SStatic>(L"text_installing");
  pageTabs_ = FindChildByName2<STabCtrl>(L"tab_main");
  optionTabs_ = FindChildByName2<STabCtrl>(L"tab_config");
  licenceTick_ = FindChildByName2<SCheckBox>(L"check_read_info");
  autoStartTick_ = FindChildByName2<SCheckBox>(L"check_first_boot");
  installFolderBox_ = FindChildByID2<SEdit>(1000);
  resourceFolderBox_ = FindChildByID2<SEdit>(1011);
  installButton_ = FindChildByName2<SButton>(L"btn_next_to_choose_res_directory");
  nextButton_ = FindChildByName2<SButton>(L"next1");
  requestAnimation_ = FindChildByName2<SAnimateImgWnd>(L"animate_request_install_menifest");
  const wchar_t* installAnimationNames[] = {L"animate_install1", L"animate_install2", L"animate_install3",
                                            L"animate_install4"};
  for (size_t i = 0; i < installAnimations_.size(); ++i) {
    installAnimations_[i] = FindChildByName2<SAnimateImgWnd>(installAnimationNames[i]);
  }
  finishedAnimation_ = FindChildByName2<SAnimateImgWnd>(L"animate_install_finished");
  closeButton_ = FindChildByName2<SButton>(L"btn_close");
  minButton_ = FindChildByName2<SButton>(L"btn_min");
}

void CMainDlg::OnTimer(UINT_PTR timerId) {
  if (timerId == kMinStartPageTimer) {
    OnMinTimeElapsed();
  } else if (timerId == kSlideshowTimer) {
    OnSlideshowTick();
  } else {
    SetMsgHandled(FALSE);
  }
}

void CMainDlg::OnMinTimeElapsed() {
  minTimeElapsed = true;
  KillTimer(kMinStartPageTimer);
  if (manifestReady) ShowModulePage();
}

LRESULT CMainDlg::OnManifestResult(UINT, WPARAM wParam, LPARAM) {
  if (wParam != 0) {
    manifestReady = true;
    if (minTimeElapsed) ShowModulePage();
    return 0;
  }
  if (AskToContinue(m_hWnd, kConnectionQuestion)) {
    RequestManifest();
  } else {
    DestroyWindow();
  }
  return 0;
}

void CMainDlg::ShowModulePage() {
  if (requestAnimation_ != nullptr) {
    requestAnimation_->Stop();
    requestAnimation_->SetVisible(false, true);
    // No page goes back to the start page.
    DropPicture(requestAnimation_);
  }
  FillModuleList();
  SelectMainPage(kPageModules);
  ProposeFolders();
  CheckInstallFolder();
  CheckResourceFolder();
  if (SWindow* version = FindChildByName(L"text_main_version")) {
    version->SetWindowText(L"v" + service_.GetMainVersion());
  }
}

void CMainDlg::FillModuleList() {
  const ModuleList modules = service_.GetModules();
  ModuleIndexList indices;
  // An index beyond 8 signed bits would name another module: such modules stay off the list.
  for (size_t i = 0; i < modules.size() && i < kMaxListedModules; ++i) {
    if (!modules[i].hidden) indices.push_back(static_cast<int8_t>(i));
  }
  auto* list = FindChildByName2<SListView>(L"download_listview");
  if (list == nullptr) return;
  SAutoRefPtr<CTestAdapterFlex> adapter;
  adapter.Attach(new CTestAdapterFlex(indices, service_));
  list->SetAdapter(adapter);
}

void CMainDlg::ProposeFolders() {
  const std::wstring defaultInstallFolder =
      EnsureTrailingBackslash(GetAppDataPath()) + kInstallFolderName;
  std::wstring installFolder;
  std::wstring resourceFolder;
  if (service_.IsLegacyFound()) {
    installFolder = service_.GetLegacyInfo().programFolder;
    resourceFolder = service_.GetLegacyInfo().resourceFolder;
  } else if (service_.IsPreviousFound()) {
    installFolder = service_.GetPreviousEntry()[kPreviousProgramFolder];
    resourceFolder = service_.GetPreviousEntry()[kPreviousResourceFolder];
  } else {
    installFolder = defaultInstallFolder;
    SHCreateDirectory(nullptr, installFolder.c_str());
    resourceFolder = DefaultResourceFolder();
    SHCreateDirectory(nullptr, resourceFolder.c_str());
  }
  if (service_.IsLegacyFound() || service_.IsPreviousFound()) {
    // A record may point at a place the guard refuses (the Windows folder, a drive root,
    // another user's profile, a junction), and the resource folder comes from a value any
    // process of the user can write. Each refused folder alone gives way to its default;
    // nothing is created here (the folder checks below make the folder they test).
    if (!IsRemovableProgramFolder(installFolder, std::wstring())) {
      installFolder = defaultInstallFolder;
    }
    if (!IsRemovableProgramFolder(resourceFolder, std::wstring())) {
      resourceFolder = DefaultResourceFolder();
    }
  }
  if (installFolderBox_ != nullptr) installFolderBox_->SetWindowText(installFolder);
  if (resourceFolderBox_ != nullptr) resourceFolderBox_->SetWindowText(resourceFolder);
}

void CMainDlg::SelectMainPage(int page) {
  if (pageTabs_ != nullptr) pageTabs_->SetCurSel(page);
}

void CMainDlg::SelectConfigPage(int page) {
  if (optionTabs_ != nullptr) optionTabs_->SetCurSel(page);
}

void CMainDlg::OnLicenceTick() { UpdateInstallButton(); }

void CMainDlg::UpdateInstallButton() {
  if (installButton_ == nullptr) return;
  const bool ticked = licenceTick_ == nullptr || licenceTick_->IsChecked();
  installButton_->EnableWindow(ticked && installFolderUsable_, true);
}

void CMainDlg::OnAutoStartTick() {
  if (autoStartTick_ != nullptr) service_.SetAutoStart(autoStartTick_->IsChecked());
}

void CMainDlg::RequestManifest() {
  // A thread that could not start is a manifest that did not come: the same question.
  if (!service_.RequestManifest()) PostMessage(WM_UI_MANIFEST_RESULT, 0, 0);
}

void CMainDlg::StartInstall() {
  // A thread that could not start is a failed download: the same question, the same retry.
  if (!service_.StartInstall()) PostMessage(WM_UI_DOWNLOAD_PROGRESS, 0, 0);
}

void CMainDlg::OnStartInstall() {
  // Once per wizard: a double click, or a second click on "下一步" during the page slide
  // (立刻安装 lies at the same place), would start a second install thread on the same
  // files. Set first: the stop loop's questions pump messages, clicks included.
  if (installStarted_) return;
  installStarted_ = true;
  if (!StopRunningProduct()) return;
  if (installFolderBox_ != nullptr) service_.SetInstallDir(installFolderBox_->GetWindowText());
  if (resourceFolderBox_ != nullptr) service_.SetResourceDir(resourceFolderBox_->GetWindowText());
  SelectMainPage(kPageInstall);
  StartSlideshow();
  ShowCaptionForInstall(true);
  StartInstall();
}

bool CMainDlg::StopRunningProduct() {
  std::vector<std::wstring> names;
  if (service_.IsLegacyFound()) {
    names = service_.GetLegacyKillList();
  } else if (service_.IsPreviousFound()) {
    names = service_.GetKillList();
  } else {
    return true;
  }
  // Only processes started from the product's folders: the list names any image.
  const std::wstring chosenFolder = installFolderBox_ != nullptr
                                        ? std::wstring(installFolderBox_->GetWindowText())
                                        : service_.GetInstallDir();
  const std::vector<std::wstring> folders = service_.GetProductFolders(chosenFolder);
  while (IsAnyProcessRunning(names, folders)) {
    if (!AskToContinue(m_hWnd, kRunningQuestion)) {
      DestroyWindow();
      return false;
    }
    KillProcess(names, folders);
    Sleep(kAfterKillWaitMs);
  }
  return true;
}

void CMainDlg::OnClose() {
  const bool lastPage = pageTabs_ == nullptr || pageTabs_->GetCurSel() == pageTabs_->GetItemCount() - 1;
  if (lastPage || !AskToContinue(m_hWnd, kCloseQuestion)) DestroyWindow();
}

void CMainDlg::OnMinimize() { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE); }

void CMainDlg::OnLicenceLink(const std::wstring& address) {
  if (StartAsDesktopUser(address, launchWays) == LaunchOutcome::kNoUnelevatedWay) {
    CMsgBox notice(std::wstring(kOpenInBrowserText) + address, kMsgBoxNotice);
    notice.DoModal(m_hWnd);
  }
}

void CMainDlg::OnFinish() {
  // The wizard goes first: starting the product can take a while where the desktop shell
  // is slow to answer, and the click should not seem to hang meanwhile. Never started
  // elevated: without a way through the desktop user the user is told how to start it.
  ShowWindow(SW_HIDE);
  if (LaunchProduct(service_.GetInstallDir(), launchWays) == LaunchOutcome::kNoUnelevatedWay) {
    CMsgBox notice(kStartFromShortcutText, kMsgBoxNotice);
    notice.DoModal(nullptr);
  }
  DestroyWindow();
}

}  // namespace nivora
