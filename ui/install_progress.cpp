// The main window's install page: slideshow, progress bar, retry questions and the switch
// to the complete page.
#include <string>

#include "common/text.h"
#include "stats/data_delivery.h"
#include "stats/install_report.h"
#include "ui/main_dlg.h"
#include "ui/msg_box.h"
#include "ui/progress_value.h"

namespace nivora {

using namespace SOUI;

namespace {

struct Slogans {
  const wchar_t* title;
  const wchar_t* line1;
  const wchar_t* line2;
};

// Row 0 is what the page shows before the first tick.
const Slogans kSlogans[4] = {
    {L"壁纸商店 海量资源下载", L"独家内嵌壁纸商店 收录海量资源", L"ACG、游戏、MMD....只有你想要的"},
    {L"壁纸商店 海量资源下载", L"独家内嵌壁纸商店 收录海量资源", L"ACG、游戏、MMD....只有你想要的"},
    {L"动态交互壁纸", L"采用自主研发的高性能内核", L"占用资源极低 小身板大能量"},
    {L"动态交互壁纸", L"海量资源搜罗其中", L"漏番什么的完全不存在的"},
};

const wchar_t kMigrationText[] = L"正在迁移资源文件...";
const wchar_t kDownloadText[] = L"正在下载文件...";
const wchar_t kExtractText[] = L"正在解压文件...";
const wchar_t kDownloadFailedQuestion[] = L"下载文件出错，需要重试吗？";
const wchar_t kExtractFailedQuestion[] = L"解压文件出错，需要重试吗？";

// Layout lookups can leave a null pointer; it is skipped here so that callers need no check.
void PlayAnimation(SAnimateImgWnd* animation, bool play) {
  if (animation == nullptr) return;
  if (play) {
    animation->Start();
  } else {
    animation->Stop();
  }
  animation->SetVisible(play, true);
}

void SetTextOf(SHostWnd& host, const wchar_t* name, const wchar_t* text) {
  if (SWindow* window = host.FindChildByName(name)) window->SetWindowText(text);
}

}  // namespace

// Called once, from OnStartInstall, while slideIndex_ is still 0, so animation 0 matches the row 0
// texts. A retry goes through StartInstall instead and leaves the timer and the current slide
// alone.
void CMainDlg::StartSlideshow() {
  SetTimer(kSlideshowTimer, slideshowMs);
  PlayAnimation(installAnimations_[0], true);
}

void CMainDlg::OnSlideshowTick() {
  slideIndex_ = (slideIndex_ + 1) % 4;
  const Slogans& row = kSlogans[slideIndex_];
  SetTextOf(*this, L"title", row.title);
  SetTextOf(*this, L"textline1", row.line1);
  SetTextOf(*this, L"textline2", row.line2);
  // The index has already moved on, so the slide to hide is the one before it: when 3 wraps to 0,
  // previous is 3.
  const int previous = slideIndex_ == 0 ? 3 : slideIndex_ - 1;
  PlayAnimation(installAnimations_[previous], false);
  PlayAnimation(installAnimations_[slideIndex_], true);
}

void CMainDlg::StopSlideshow() {
  KillTimer(kSlideshowTimer);
  for (SAnimateImgWnd* animation : installAnimations_) PlayAnimation(animation, false);
}

// During the install the close button goes and the minimise button takes its corner.
void CMainDlg::ShowCaptionForInstall(bool installing) {
  // The close button is hidden before the minimise button moves into its corner, and shown again
  // after that button has moved back, so the two do not overlap.
  if (installing && closeButton_ != nullptr) closeButton_->SetVisible(false, true);
  if (minButton_ != nullptr) minButton_->SetAttribute(L"pos", installing ? L"-30,0" : L"-60,0");
  if (!installing && closeButton_ != nullptr) closeButton_->SetVisible(true, true);
}

void CMainDlg::ShowProgressValue(int value, const wchar_t* phaseText) {
  if (progress_ != nullptr) progress_->SetValue(value);
  if (percentText_ != nullptr) {
    percentText_->SetWindowText(Utf8ToWide(std::to_string(value) + "%").c_str());
  }
  if (statusText_ != nullptr) statusText_->SetWindowText(phaseText);
}

// 继续安装 starts a new install thread, which resumes where the failed one stopped;
// anything else ends the installer.
void CMainDlg::AskRetryOrQuit(const wchar_t* question) {
  if (AskToContinue(m_hWnd, question)) {
    StartInstall();
  } else {
    DestroyWindow();
  }
}

LRESULT CMainDlg::OnMigrationProgress(UINT, WPARAM, LPARAM lParam) {
  std::unique_ptr<MigrationProgress> record = TakeRecord<MigrationProgress>(lParam);
  // The later phases scale by this flag: a download at 51 percent shows 60 after a migration (30.6
  // + 30) but 45 without one (45.9).
  migrationSeen = true;
  if (record) ShowProgressValue(MigrationBarValue(record->percent), kMigrationText);
  return 0;
}

LRESULT CMainDlg::OnDownloadProgress(UINT, WPARAM wParam, LPARAM lParam) {
  std::unique_ptr<DownloadProgress> record = TakeRecord<DownloadProgress>(lParam);
  downloadSeen = true;
  if (wParam == 0) {
    // The question is modal and can stay open for long, so the record is freed first. The message
    // StartInstall posts for a thread that did not start also lands here, with lParam 0.
    record.reset();
    AskRetryOrQuit(kDownloadFailedQuestion);
  } else if (record) {
    ShowProgressValue(DownloadBarValue(record->percent, migrationSeen), kDownloadText);
  }
  return 0;
}

LRESULT CMainDlg::OnExtractProgress(UINT, WPARAM wParam, LPARAM lParam) {
  std::unique_ptr<ExtractProgress> record = TakeRecord<ExtractProgress>(lParam);
  if (wParam == 0) {
    record.reset();
    AskRetryOrQuit(kExtractFailedQuestion);
  } else if (record) {
    // Both flags shift the result: at 55 percent the bar shows 95 after migration and download
    // (5.5 + 90), but 68 after a migration alone (38.5 + 30).
    ShowProgressValue(ExtractBarValue(record->percent, migrationSeen, downloadSeen), kExtractText);
  }
  return 0;
}

LRESULT CMainDlg::OnInstallFinished(UINT, WPARAM, LPARAM) {
  StopSlideshow();
  PlayAnimation(finishedAnimation_, true);
  SelectMainPage(kPageComplete);
  ShowCaptionForInstall(false);
  // An installation that only IsPreviousFound reports is sent as 0, the same as a first install.
  DataDelivery::Instance().SendInstallReport(BuildInstallReport(service_.IsLegacyFound() ? 1 : 0));
  return 0;
}

}  // namespace nivora
