// The main window's two folder rows: the proposals' checks and the folder pickers.
#include <shlobj.h>

#include "system/folder_checks.h"
#include "system/folder_picker.h"
#include "ui/folder_choice.h"
#include "ui/main_dlg.h"

namespace nivora {

using namespace SOUI;

namespace {

// The resource folder must hold at least this much whatever is selected.
constexpr int64_t kResourceFolderBytes = 0x40000000;  // 1 GiB

struct FolderRow {
  SEdit* box;
  const wchar_t* warningIcon;
  const wchar_t* warningText;
  SButton* onwardButton;
};

// Checks the row's folder for `required` bytes and shows the outcome: the warning under
// the box, and the button that leads on enabled only for a usable folder. The code.
int CheckFolderRow(SHostWnd& host, const FolderRow& row, int64_t required) {
  const std::wstring folder = row.box != nullptr ? row.box->GetWindowText() : std::wstring();
  const int code = CheckInstallPath(folder, required);
  const bool problem = code != kPathOk;
  if (SWindow* icon = host.FindChildByName(row.warningIcon)) icon->SetVisible(problem, true);
  if (SWindow* text = host.FindChildByName(row.warningText)) {
    text->SetVisible(problem, true);
    text->SetWindowText(problem ? PathErrorText(code, required) : std::wstring());
  }
  if (row.onwardButton != nullptr) row.onwardButton->EnableWindow(!problem, true);
  return code;
}

// The folder the user picked (with the leaf folder appended and created unless the pick
// already ends in it); empty when the picker was cancelled.
std::wstring PickFolder(const std::wstring& leaf) {
  const std::wstring picked = BrowseForFolder();
  if (picked.empty()) return picked;
  const std::wstring folder = FolderForPick(picked, leaf);
  if (folder != picked) SHCreateDirectory(nullptr, folder.c_str());
  return folder;
}

}  // namespace

void CMainDlg::CheckInstallFolder() {
  // The install button also needs the licence tick: UpdateInstallButton decides it.
  const FolderRow row{installFolderBox_, L"icon_choose_install_directory_warning",
                      L"text_choose_install_directory_warning", nullptr};
  installFolderUsable_ = CheckFolderRow(*this, row, service_.GetRequiredSpace()) == kPathOk;
  UpdateInstallButton();
  // The row lives behind "customize": bring it on screen so the warning is seen.
  if (!installFolderUsable_) SelectConfigPage(1);
}

void CMainDlg::CheckResourceFolder() {
  const FolderRow row{resourceFolderBox_, L"icon_choose_res_directory_warning",
                      L"text_choose_res_directory_warning", nextButton_};
  CheckFolderRow(*this, row, kResourceFolderBytes);
}

void CMainDlg::OnChooseInstallFolder() {
  const std::wstring folder = PickFolder(L"Nivora");
  if (folder.empty() || installFolderBox_ == nullptr) return;
  installFolderBox_->SetWindowText(folder);
  CheckInstallFolder();
}

void CMainDlg::OnChooseResourceFolder() {
  const std::wstring folder = PickFolder(L"NivoraResource");
  if (folder.empty() || resourceFolderBox_ == nullptr) return;
  resourceFolderBox_->SetWindowText(folder);
  CheckResourceFolder();
}

}  // namespace nivora
