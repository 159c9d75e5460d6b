// The installer's own modal message box: a notice with one button, or a question with
// 继续安装 and 退出.
#ifndef NIVORA_UI_MSG_BOX_H
#define NIVORA_UI_MSG_BOX_H

#include <string>

#include "kit/souistd.h"

namespace nivora {

enum MsgBoxType : int {
  kMsgBoxNotice = 0,    // one button, 确定
  kMsgBoxQuestion = 1,  // 退出 on the left, 继续安装 on the right
};

// Run it with DoModal, then read Result(). Closed in any way other than its buttons, the
// box keeps its preset result: 1 for a notice, 0 for a question (so it counts as 退出).
class CMsgBox : public SOUI::SHostDialog {
 public:
  CMsgBox(const std::wstring& text, int type);

  // 1: the confirm button (确定 or 继续安装); 0: 退出.
  int Result() const { return result_; }
  const std::wstring& Text() const { return text_; }
  int Type() const { return type_; }

  BEGIN_MSG_MAP_EX(CMsgBox)
    MSG_WM_INITDIALOG(OnInitDialog)
    CHAIN_MSG_MAP(SOUI::SHostDialog)
  END_MSG_MAP()

  EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"page_ok_btn_ok", OnConfirm)
    EVENT_NAME_COMMAND(L"page_okcancle_btn_ok", OnConfirm)
    EVENT_NAME_COMMAND(L"page_okcancle_btn_cancle", OnExit)
  EVENT_MAP_END()

 private:
  BOOL OnInitDialog(HWND focus, LPARAM initParam);
  void OnConfirm() { Close(1); }
  void OnExit() { Close(0); }
  void ShowPage(SOUI::STabCtrl* buttons, SOUI::STabCtrl* texts, int page, const wchar_t* textName);
  void Close(int result);

  std::wstring text_;
  int type_;
  int result_;
};

// Shows a question owned by owner and tells whether the user chose 继续安装.
bool AskToContinue(HWND owner, const std::wstring& question);

}  // namespace nivora

#endif
