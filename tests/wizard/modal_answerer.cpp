#include "modal_answerer.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>

#include "kit/souistd.h"
#include "ui/msg_box.h"

namespace wizardtest {

using namespace SOUI;

namespace {

ModalAnswerer* active = nullptr;

struct Found {
  const wchar_t* title;     // nullptr: any
  const wchar_t* className;
  std::vector<HWND>* skip;
  HWND window;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  if (!IsWindowVisible(window)) return TRUE;
  wchar_t text[128] = {};
  GetClassNameW(window, text, 128);
  if (lstrcmpW(text, found->className) != 0) return TRUE;
  GetWindowTextW(window, text, 128);
  if (found->title != nullptr && lstrcmpW(text, found->title) != 0) return TRUE;
  for (HWND seen : *found->skip) {
    if (seen == window) return TRUE;
  }
  found->window = window;
  return FALSE;
}

HWND FindThreadWindow(const wchar_t* className, const wchar_t* title, std::vector<HWND>& skip) {
  Found found{title, className, &skip, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), &FindVisible, reinterpret_cast<LPARAM>(&found));
  return found.window;
}

}  // namespace

void ClickAt(HWND host, const RECT& element, bool post) {
  const LPARAM at = MAKELPARAM((element.left + element.right) / 2, (element.top + element.bottom) / 2);
  const UINT messages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
  const WPARAM buttons[] = {0, MK_LBUTTON, 0};
  for (int i = 0; i < 3; ++i) {
    if (post) {
      PostMessageW(host, messages[i], buttons[i], at);
    } else {
      SendMessageW(host, messages[i], buttons[i], at);
    }
  }
}

ModalAnswerer::ModalAnswerer(const std::wstring& artifactFolder) : artifactFolder_(artifactFolder) {
  active = this;
  timer_ = SetTimer(nullptr, 0, 50, &ModalAnswerer::OnTimer);
}

ModalAnswerer::~ModalAnswerer() {
  KillTimer(nullptr, timer_);
  if (active == this) active = nullptr;
}

void CALLBACK ModalAnswerer::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (active != nullptr) active->Poll();
}

void ModalAnswerer::Poll() {
  if (busy_) return;
  busy_ = true;
  // A window that is gone frees its handle for a later one.
  handled_.erase(std::remove_if(handled_.begin(), handled_.end(), [](HWND w) { return !IsWindow(w); }),
                 handled_.end());
  if (HWND box = FindThreadWindow(L"SOUIHOST", L"mesagebox", handled_)) {
    if (AnswerMessageBox(box)) handled_.push_back(box);
  } else if (HWND dialog = FindThreadWindow(L"#32770", nullptr, handled_)) {
    if (AnswerFolderDialog(dialog)) handled_.push_back(dialog);
  }
  busy_ = false;
}

bool ModalAnswerer::NextStep(Step& step) {
  if (script_.empty()) {
    ++unexpected_;
    return false;
  }
  step = script_.front();
  script_.pop_front();
  return true;
}

bool ModalAnswerer::AnswerMessageBox(HWND window) {
  auto* box = dynamic_cast<nivora::CMsgBox*>(SHostWnd::FromHwnd(window));
  if (box == nullptr) return false;
  auto* texts = box->FindChildByName2<STabCtrl>(L"showSwitch");
  if (texts == nullptr || texts->IsAnimating()) return false;  // still opening
  AskedBox asked;
  asked.type = texts->GetCurSel();
  SWindow* text = box->FindChildByName(asked.type == 0 ? L"page_ok_msgtext" : L"page_okcancle_msgtext");
  asked.text = text != nullptr ? text->GetWindowText() : std::wstring();
  asked_.push_back(asked);

  bool& saved = asked.type == 0 ? savedNotice_ : savedQuestion_;
  if (!saved && !artifactFolder_.empty()) {
    SOffscreenImage image;
    saved = box->RenderOffscreen(image) &&
            image.SavePng(artifactFolder_ + (asked.type == 0 ? L"\\messagebox_notice.png" : L"\\messagebox_question.png"));
  }

  Step step{Answer::kCloseBox, L"", nullptr};
  NextStep(step);
  if (step.before) step.before();
  const wchar_t* button = nullptr;
  if (step.answer == Answer::kContinue) button = asked.type == 0 ? L"page_ok_btn_ok" : L"page_okcancle_btn_ok";
  if (step.answer == Answer::kExit) button = L"page_okcancle_btn_cancle";
  SWindow* target = button != nullptr ? box->FindChildByName(button) : nullptr;
  if (target != nullptr && target->IsVisible(true)) {
    ClickAt(window, target->GetWindowRect(), true);
  } else {
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  return true;
}

namespace {

std::wstring ItemText(HWND tree, HTREEITEM item) {
  wchar_t text[MAX_PATH] = {};
  TVITEMW data = {};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = text;
  data.cchTextMax = MAX_PATH;
  return SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data)) ? text : L"";
}

// The dialog's tree once the dialog has filled it (it does so while it initialises).
HWND FilledTree(HWND dialog) {
  HWND tree = FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr);
  if (tree == nullptr) return nullptr;
  return SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0) != 0 ? tree : nullptr;
}

// Selects the folder in the dialog and confirms from the tree that the selection took
// (the message's own result is the dialog procedure's, not the selection's): the dialog's
// answer to OK is its tree's selection, and without one it answers the Desktop.
bool SelectFolder(HWND dialog, HWND tree, const std::wstring& folder) {
  SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
  auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  if (selected == nullptr || selected == root) return false;
  // A drive shows under a name of its own; a folder under its name.
  std::wstring leaf = folder.substr(folder.find_last_of(L'\\') + 1);
  return leaf.empty() || ItemText(tree, selected) == leaf;
}

}  // namespace

bool ModalAnswerer::AnswerFolderDialog(HWND dialog) {
  // The dialog is shown when its modal loop first goes idle, after it has initialised;
  // a dialog still without its tree is answered at a later poll.
  HWND tree = FilledTree(dialog);
  if (tree == nullptr) return false;
  ++folderDialogs_;
  Step step{Answer::kCancel, L"", nullptr};
  NextStep(step);
  if (step.answer == Answer::kPick && SelectFolder(dialog, tree, step.folder)) {
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  } else {
    if (step.answer == Answer::kPick) failedPicks_.push_back(step.folder);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }
  return true;
}

}  // namespace wizardtest
