#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/handles.h"
#include "system/folder_picker.h"

namespace nivora {
namespace {

constexpr DWORD kPatienceMs = 60 * 1000;

// Runs BrowseForFolder on its own thread, as the wizard's UI thread would, so the
// test can work the dialog from outside.
class PickerThread {
 public:
  PickerThread() {
    thread_.Reset(CreateThread(nullptr, 0, &PickerThread::Run, this, 0, &threadId_));
  }
  ~PickerThread() {
    if (thread_) WaitForSingleObject(thread_.Get(), kPatienceMs);
  }
  PickerThread(const PickerThread&) = delete;
  PickerThread& operator=(const PickerThread&) = delete;

  // The dialog once it is on screen; null when it never appears.
  HWND WaitForDialog() const {
    for (DWORD waited = 0; waited < kPatienceMs; waited += 50) {
      HWND found = nullptr;
      EnumThreadWindows(threadId_, &PickerThread::FindVisible, reinterpret_cast<LPARAM>(&found));
      if (found) return found;
      Sleep(50);
    }
    return nullptr;
  }
  // The picked folder once the dialog has closed.
  bool Finish(std::wstring& picked) {
    if (!thread_ || WaitForSingleObject(thread_.Get(), kPatienceMs) != WAIT_OBJECT_0) return false;
    picked = picked_;
    return true;
  }

 private:
  static DWORD WINAPI Run(void* self) {
    OleInitialize(nullptr);
    static_cast<PickerThread*>(self)->picked_ = BrowseForFolder();
    OleUninitialize();
    return 0;
  }
  static BOOL CALLBACK FindVisible(HWND window, LPARAM found) {
    if (!IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }

  UniqueHandle thread_;
  DWORD threadId_ = 0;
  std::wstring picked_;
};

struct ChildSearch {
  const wchar_t* className;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<ChildSearch*>(data);
  wchar_t name[64] = {};
  GetClassNameW(child, name, 64);
  if (lstrcmpiW(name, search->className) == 0) search->found.push_back(child);
  return TRUE;
}

std::vector<HWND> Children(HWND dialog, const wchar_t* className) {
  ChildSearch search{className, {}};
  EnumChildWindows(dialog, &CollectChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

bool ShowsTitle(HWND dialog, const std::wstring& title) {
  for (HWND label : Children(dialog, L"Static")) {
    if (TextOf(label) == title) return true;
  }
  return false;
}

TEST(FolderPickerTest, CancelledDialogGivesNoFolder) {
  PickerThread picker;
  HWND dialog = picker.WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(ShowsTitle(dialog, L"浏览文件夹"));
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  std::wstring picked = L"unchanged";
  ASSERT_TRUE(picker.Finish(picked));
  EXPECT_EQ(picked, L"");
}

// The dialog opens on the desktop, a file-system folder; accepting it gives its path.
// (Wine's dialog ignores text typed into its edit box, so the tree's pick is used.)
TEST(FolderPickerTest, AcceptedFolderIsReturnedAsAPath) {
  wchar_t desktop[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));
  PickerThread picker;
  HWND dialog = picker.WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Children(dialog, L"Edit").size(), 1u) << "the dialog has its edit box";
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  std::wstring picked;
  ASSERT_TRUE(picker.Finish(picked));
  EXPECT_EQ(picked, desktop);
}

}  // namespace
}  // namespace nivora
