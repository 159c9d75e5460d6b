// Answers the modal windows the wizard opens on the test thread — its message boxes and
// the shell's folder dialog — the way a user would: it waits for the window to appear
// inside the modal loop (a thread timer fires there too), records what it asked and
// clicks the scripted button with real mouse messages.
#ifndef NIVORA_TESTS_WIZARD_MODAL_ANSWERER_H
#define NIVORA_TESTS_WIZARD_MODAL_ANSWERER_H

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace wizardtest {

enum class Answer {
  kContinue,  // 继续安装 (question) or 确定 (notice)
  kExit,      // 退出
  kCloseBox,  // WM_CLOSE to the box, as the system close command would
  kPick,      // folder dialog: select a folder and press OK
  kCancel,    // folder dialog: cancel
};

struct AskedBox {
  std::wstring text;
  int type = -1;  // the page the box shows: 0 notice, 1 question
};

class ModalAnswerer {
 public:
  // Screenshots of the first notice and the first question go to artifactFolder.
  explicit ModalAnswerer(const std::wstring& artifactFolder);
  ~ModalAnswerer();
  ModalAnswerer(const ModalAnswerer&) = delete;
  ModalAnswerer& operator=(const ModalAnswerer&) = delete;

  // before: runs when the window has appeared, before it is answered.
  void Then(Answer answer, std::function<void()> before = nullptr) {
    script_.push_back({answer, std::wstring(), std::move(before)});
  }
  // Wine's dialog finds a folder by walking its tree level by level, comparing each
  // level's item ID with the parsed path's, and the ID of a folder carries its last-write
  // time: a folder on the way that changes meanwhile (the shared scratch area, where other
  // test programs start) fails the walk, and OK then answers the Desktop. So tests pick
  // folders on drive letters of their own, and a selection that did not take is cancelled
  // and listed in FailedPicks, never confirmed.
  void ThenPick(const std::wstring& folder) { script_.push_back({Answer::kPick, folder, nullptr}); }

  const std::vector<AskedBox>& Asked() const { return asked_; }
  // Folder dialogs that were answered.
  int FolderDialogs() const { return folderDialogs_; }
  // Folders the dialog would not select (the dialog was cancelled instead).
  const std::vector<std::wstring>& FailedPicks() const { return failedPicks_; }
  // Windows that came without a scripted answer (closed or cancelled instead).
  int Unexpected() const { return unexpected_; }
  bool ScriptDone() const { return script_.empty(); }

 private:
  struct Step {
    Answer answer;
    std::wstring folder;
    std::function<void()> before;
  };
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
  void Poll();
  bool AnswerMessageBox(HWND box);
  bool AnswerFolderDialog(HWND dialog);
  bool NextStep(Step& step);

  std::wstring artifactFolder_;
  std::deque<Step> script_;
  std::vector<AskedBox> asked_;
  std::vector<HWND> handled_;
  std::vector<std::wstring> failedPicks_;
  UINT_PTR timer_ = 0;
  int folderDialogs_ = 0;
  int unexpected_ = 0;
  bool savedNotice_ = false;
  bool savedQuestion_ = false;
  bool busy_ = false;
};

// Presses the element's centre with the mouse (move, down, up), posted or sent.
void ClickAt(HWND host, const RECT& element, bool post);

}  // namespace wizardtest

#endif
