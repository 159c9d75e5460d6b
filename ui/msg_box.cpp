/*
 * Runs a modal box whose buttons and text sit on two tab controls that are switched together. The
 * constructor presets the answer, OnInitDialog picks the page for the type, and a button click
 * stores its own answer through Close. AskToContinue wraps this in one blocking call.
 */
#include "ui/msg_box.h"

namespace nivora {

using namespace SOUI;

CMsgBox::CMsgBox(const std::wstring& text, int type)
    : SHostDialog(L"LAYOUT:xml_messagebox"),
      text_(text),
      type_(type),
      result_(type == kMsgBoxNotice ? 1 : 0) {}

BOOL CMsgBox::OnInitDialog(HWND, LPARAM) {
  STabCtrl* buttons = FindChildByName2<STabCtrl>(L"btnSwitch");
  STabCtrl* texts = FindChildByName2<STabCtrl>(L"showSwitch");
  // Without both tab controls no page is chosen, and the constructor's preset result stands.
  if (buttons == nullptr || texts == nullptr) return TRUE;
  if (type_ == kMsgBoxNotice) {
    result_ = 1;
    ShowPage(buttons, texts, 0, L"page_ok_msgtext");
  } else if (type_ == kMsgBoxQuestion) {
    result_ = 0;
    ShowPage(buttons, texts, 1, L"page_okcancle_msgtext");
  }
  return TRUE;
}

void CMsgBox::ShowPage(STabCtrl* buttons, STabCtrl* texts, int page, const wchar_t* textName) {
  buttons->SetCurSel(page);
  texts->SetCurSel(page);
  if (SWindow* message = FindChildByName(textName)) message->SetWindowText(text_);
}

void CMsgBox::Close(int result) {
  EndDialog(1);
  DestroyWindow();
  result_ = result;
}

bool AskToContinue(HWND owner, const std::wstring& question) {
  CMsgBox box(question, kMsgBoxQuestion);
  box.DoModal(owner);
  return box.Result() == 1;
}

}  // namespace nivora
