// The real installer.exe: a second copy started while the first shows its wizard shows only
// the notice and exits with 0; once the first has ended, a new copy starts normally.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/files.h"
#include "common/handles.h"
#include "common/text.h"
#include "installation_records.h"
#include "server/test_server_client.h"
#include "support/test_env.h"
#include "test_manifest.h"

namespace wizardtest {
namespace {

constexpr DWORD kPatienceMs = 60 * 1000;

// Client points of the message box's buttons (320 x 150 box; the button row is its bottom
// 60 pixels): 确定 at 105,2 110 x 30, 退出 at 30,2 and 继续安装 at 180,2 within that row.
const POINT kNoticeConfirm = {160, 107};
const POINT kQuestionExit = {85, 107};

std::wstring InstallerPath() { return testenv::UnixToWindowsPath(nivora::Utf8ToWide(NIVORA_INSTALLER_EXE)); }

class Installer {
 public:
  Installer() {
    const std::wstring path = InstallerPath();
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION info = {};
    if (CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &info)) {
      CloseHandle(info.hThread);
      process_.Reset(info.hProcess);
      id_ = info.dwProcessId;
    }
  }
  ~Installer() {
    if (process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) TerminateProcess(process_.Get(), 9);
  }
  bool started() const { return process_.IsValid(); }
  // A visible top-level window of this process with the title; null when none came in time.
  HWND WaitForWindow(const wchar_t* title) const {
    for (DWORD waited = 0; waited < kPatienceMs; waited += 50) {
      if (HWND found = FindWindowOf(title)) return found;
      if (WaitForSingleObject(process_.Get(), 50) != WAIT_TIMEOUT) return FindWindowOf(title);
    }
    return nullptr;
  }
  HWND FindWindowOf(const wchar_t* title) const {
    Search search{id_, title, nullptr};
    EnumWindows(&Installer::Match, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  // The exit code once the process has ended; -1 when it has not in time.
  long WaitForExit() const {
    if (WaitForSingleObject(process_.Get(), kPatienceMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.Get(), &code);
    return static_cast<long>(code);
  }

 private:
  struct Search {
    DWORD id;
    const wchar_t* title;
    HWND found;
  };
  static BOOL CALLBACK Match(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    if (owner != search->id || !IsWindowVisible(window) || lstrcmpW(text, search->title) != 0) return TRUE;
    search->found = window;
    return FALSE;
  }
  nivora::UniqueHandle process_;
  DWORD id_ = 0;
};

void ClickClientPoint(HWND window, POINT at) {
  const LPARAM where = MAKELPARAM(at.x, at.y);
  PostMessageW(window, WM_MOUSEMOVE, 0, where);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
  PostMessageW(window, WM_LBUTTONUP, 0, where);
}

// Ends a running wizard the way a user would: close, then 退出 in the question.
void CloseWizard(const Installer& installer, HWND wizard) {
  PostMessageW(wizard, WM_CLOSE, 0, 0);
  HWND question = installer.WaitForWindow(L"mesagebox");
  ASSERT_NE(question, nullptr);
  ClickClientPoint(question, kQuestionExit);
  EXPECT_EQ(installer.WaitForExit(), 0);
}

class InstallerInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring data = testenv::ScratchFolder() + L"\\data";
    records_ = std::make_unique<nivora::InstallationRecords>(data);
    const std::string ini = "[install]\r\nurlrequest=" + nivora::WideToUtf8(testenv::ServerUrl()) + "/install/\r\n";
    ASSERT_TRUE(nivora::WriteFileBytes(data + L"\\devconfig.ini", nivora::Bytes(ini.begin(), ini.end())));
    std::string manifest = TestManifest();
    const std::string server = nivora::WideToUtf8(testenv::ServerUrl());
    for (size_t at; (at = manifest.find("{S}")) != std::string::npos;) manifest.replace(at, 3, server);
    ASSERT_TRUE(testserver::PutFile(L"install/widgets_config.nivo", manifest));
  }
  std::unique_ptr<nivora::InstallationRecords> records_;
};

TEST_F(InstallerInstanceTest, SecondCopyShowsOnlyTheNoticeAndExits) {
  Installer first;
  ASSERT_TRUE(first.started());
  HWND wizard = first.WaitForWindow(L"Nivora安装");
  ASSERT_NE(wizard, nullptr) << "the first copy shows its wizard";

  Installer second;
  ASSERT_TRUE(second.started());
  HWND notice = second.WaitForWindow(L"mesagebox");
  ASSERT_NE(notice, nullptr) << "the second copy shows the notice";
  EXPECT_EQ(second.FindWindowOf(L"Nivora安装"), nullptr) << "and no wizard";
  ClickClientPoint(notice, kNoticeConfirm);
  EXPECT_EQ(second.WaitForExit(), 0);
  EXPECT_TRUE(IsWindow(wizard)) << "the first copy is unaffected";

  CloseWizard(first, wizard);

  // The mutex went with the first copy: a new one starts normally.
  Installer third;
  ASSERT_TRUE(third.started());
  HWND again = third.WaitForWindow(L"Nivora安装");
  ASSERT_NE(again, nullptr);
  CloseWizard(third, again);
}

}  // namespace
}  // namespace wizardtest
