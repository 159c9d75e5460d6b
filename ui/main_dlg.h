// The installer's main window: the five-page wizard (request, modules, resource folder,
// install, complete) that drives the install service.
#ifndef NIVORA_UI_MAIN_DLG_H
#define NIVORA_UI_MAIN_DLG_H

#include <array>
#include <string>

#include "engine/install_service.h"
#include "engine/service_messages.h"
#include "kit/souistd.h"
#include "system/product_launch.h"

namespace nivora {

// Pages of "tab_main".
enum WizardPage : int {
  kPageRequest = 0,
  kPageModules = 1,
  kPageResourceFolder = 2,
  kPageInstall = 3,
  kPageComplete = 4,
};

// Win32 timers of the main window.
constexpr UINT_PTR kSlideshowTimer = 100;
constexpr UINT_PTR kMinStartPageTimer = 101;
constexpr UINT kSlideshowMs = 4000;
constexpr UINT kMinStartPageMs = 4000;

class CMainDlg : public SOUI::SHostWnd {
 public:
  // The product uses the process-wide service; tests hand in one of their own.
  explicit CMainDlg(InstallService& service = InstallService::Instance());

  BEGIN_MSG_MAP_EX(CMainDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_TIMER(OnTimer)
    MSG_WM_CLOSE(OnClose)
    MESSAGE_HANDLER_EX(WM_UI_MANIFEST_RESULT, OnManifestResult)
    MESSAGE_HANDLER_EX(WM_UI_MIGRATION_PROGRESS, OnMigrationProgress)
    MESSAGE_HANDLER_EX(WM_UI_DOWNLOAD_PROGRESS, OnDownloadProgress)
    MESSAGE_HANDLER_EX(WM_UI_EXTRACT_PROGRESS, OnExtractProgress)
    MESSAGE_HANDLER_EX(WM_UI_INSTALL_FINISHED, OnInstallFinished)
    CHAIN_MSG_MAP(SOUI::SHostWnd)
  END_MSG_MAP()

  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btn_close", OnClose)
    EVENT_NAME_COMMAND(L"btn_min", OnMinimize)
    EVENT_NAME_COMMAND(L"btn_next_to_choose_res_directory", OnInstallButton)
    EVENT_NAME_COMMAND(L"btn_back", OnBack)
    EVENT_NAME_COMMAND(L"customize", OnCustomize)
    EVENT_NAME_COMMAND(L"reback_tab11", OnRebackTab11)
    EVENT_NAME_COMMAND(L"check_read_info", OnLicenceTick)
    EVENT_NAME_COMMAND(L"check_first_boot", OnAutoStartTick)
    EVENT_NAME_COMMAND(L"select_dir_button", OnChooseInstallFolder)
    EVENT_NAME_COMMAND(L"select_bizhidir_button", OnChooseResourceFolder)
    EVENT_NAME_COMMAND(L"next1", OnStartInstall)
    EVENT_NAME_COMMAND(L"btn_finished", OnFinish)
    // The licence link has neither name nor ID in its layout; it is the window's one link.
    if (evtId_ == SOUI::EventCmd::EventID && pEvt->sender != nullptr && pEvt->sender->IsClass(L"link")) {
      pEvt->handled++;
      OnLicenceLink(static_cast<SOUI::SLink*>(pEvt->sender)->GetHref());
      return true;
    }
  EVENT_MAP_END()

  bool migrationSeen = false;
  bool downloadSeen = false;
  bool minTimeElapsed = false;  // the start page has been up for its minimum time
  bool manifestReady = false;   // the service reported a module list

  // Periods of the two timers, set before WM_INITDIALOG. Tests stretch them beyond any
  // test's length and send WM_TIMER themselves, so no check races a clock.
  UINT minStartPageMs = kMinStartPageMs;
  UINT slideshowMs = kSlideshowMs;
  // How the finish button and the licence link start what they start; tests take the
  // branches this machine would not (under Wine every process counts as elevated).
  DesktopLaunchWays launchWays = SystemLaunchWays();
  // The slide shown on the install page, 0..3.
  int SlideIndex() const { return slideIndex_; }

 private:
  // --- start page and page flow (main_dlg.cpp) ---
  BOOL OnInitDialog(HWND focus, LPARAM initParam);
  void FindElements();
  void OnTimer(UINT_PTR timerId);
  void OnMinTimeElapsed();
  LRESULT OnManifestResult(UINT msg, WPARAM wParam, LPARAM lParam);
  void ShowModulePage();
  void FillModuleList();
  void ProposeFolders();
  void SelectMainPage(int page);
  void SelectConfigPage(int page);
  void OnClose();
  void OnMinimize();
  void OnInstallButton() { SelectMainPage(kPageResourceFolder); }
  void OnBack() { SelectMainPage(kPageModules); }
  void OnCustomize() { SelectConfigPage(1); }
  void OnRebackTab11() { SelectConfigPage(0); }
  void OnLicenceTick();
  // Opens the licence page as the desktop user, not in an elevated browser.
  void OnLicenceLink(const std::wstring& address);
  // Enabled only with the licence tick set and the last install folder check passed.
  void UpdateInstallButton();
  void OnAutoStartTick();
  void OnFinish();

  // --- folders (main_dlg_folders.cpp) ---
  void CheckInstallFolder();
  void CheckResourceFolder();
  void OnChooseInstallFolder();
  void OnChooseResourceFolder();

  // --- worker threads and install start (main_dlg.cpp) ---
  // A worker that could not start reports like one that failed.
  void RequestManifest();
  void StartInstall();
  void OnStartInstall();
  // False when the user refused to stop the running product (the window is gone then).
  bool StopRunningProduct();

  // --- install progress (install_progress.cpp) ---
  void StartSlideshow();
  void OnSlideshowTick();
  void StopSlideshow();
  void ShowCaptionForInstall(bool installing);
  void ShowProgressValue(int value, const wchar_t* phaseText);
  void AskRetryOrQuit(const wchar_t* question);
  LRESULT OnMigrationProgress(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnDownloadProgress(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnExtractProgress(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnInstallFinished(UINT msg, WPARAM wParam, LPARAM lParam);

  // Elements of the layout, looked up once on WM_INITDIALOG (owned by the window tree).
  SOUI::SProgress* progress_ = nullptr;
  SOUI::SStatic* percentText_ = nullptr;
  SOUI::SStatic* statusText_ = nullptr;
  SOUI::STabCtrl* pageTabs_ = nullptr;
  SOUI::STabCtrl* optionTabs_ = nullptr;
  SOUI::SCheckBox* licenceTick_ = nullptr;
  SOUI::SCheckBox* autoStartTick_ = nullptr;
  SOUI::SEdit* installFolderBox_ = nullptr;
  SOUI::SEdit* resourceFolderBox_ = nullptr;
  SOUI::SButton* installButton_ = nullptr;
  SOUI::SButton* nextButton_ = nullptr;
  SOUI::SAnimateImgWnd* requestAnimation_ = nullptr;
  std::array<SOUI::SAnimateImgWnd*, 4> installAnimations_{};
  SOUI::SAnimateImgWnd* finishedAnimation_ = nullptr;
  SOUI::SButton* closeButton_ = nullptr;
  SOUI::SButton* minButton_ = nullptr;

  InstallService& service_;
  bool installFolderUsable_ = false;  // the last install folder check passed
  bool installStarted_ = false;       // 立刻安装 was acted on
  // Kept for the window's life: a retry goes on from the slide shown (the installer has
  // one main window, so this is the process's slideshow).
  int slideIndex_ = 0;
};

}  // namespace nivora

#endif
