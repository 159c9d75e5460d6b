// Entry point of the Nivora installer: COM and the window kit, the single-instance guard,
// the statistics delivery, the wizard and its message loop, and the tear-down in order.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <string>

#include "app/dll_search.h"
#include "common/handles.h"
#include "kit/souistd.h"
#include "stats/data_delivery.h"
#include "stats/device_number.h"
#include "ui/main_dlg.h"
#include "ui/msg_box.h"
#include "ui/wizard_kit.h"

using namespace SOUI;

namespace {

const wchar_t kInstanceMutexName[] = L"nivorainstaller2.0";
const wchar_t kAlreadyRunningText[] = L"安装程序已经启动！";
const wchar_t kMutexFailedText[] = L"创建互斥量错误,程序退出!";
const UINT kChineseCodePage = 936;

// Relative paths resolve against the executable's folder whatever the shortcut said.
void WorkInExecutableFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  std::wstring folder(path, length);
  const size_t slash = folder.find_last_of(L'\\');
  if (slash == std::wstring::npos) return;
  SetCurrentDirectoryW(folder.substr(0, slash + 1).c_str());
}

// A GUI process normally has no console: the line is for whoever redirected the output.
void ReportMutexFailure() {
  const int bytes = WideCharToMultiByte(kChineseCodePage, 0, kMutexFailedText, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return;
  std::string text(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(kChineseCodePage, 0, kMutexFailedText, -1, &text[0], bytes, nullptr, nullptr);
  std::fputs(text.c_str(), stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

// Shows the wizard and runs the message loop until the main window is destroyed; the
// instance mutex is held until then.
int RunWizard(SApplication& app, nivora::UniqueHandle& instanceMutex) {
  nivora::DataDelivery::Instance().Start();
  nivora::LoadDeviceNumber();
  nivora::CMainDlg dialog;
  dialog.Create(GetActiveWindow(), 0, 0, 0, 0);
  dialog.SendMessage(WM_INITDIALOG);
  dialog.CenterWindow();
  dialog.ShowWindow(SW_SHOWNORMAL);
  const int exitCode = app.Run(dialog.m_hWnd);
  instanceMutex.Reset();
  return exitCode;
}

// Everything after the kit is set up: the single-instance guard, then the wizard.
int RunInstaller(SApplication& app) {
  HANDLE created = CreateMutexW(nullptr, TRUE, kInstanceMutexName);
  const DWORD error = GetLastError();
  nivora::UniqueHandle mutex(created);
  if (!mutex) {
    ReportMutexFailure();
    return 0;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    nivora::CMsgBox notice(kAlreadyRunningText, nivora::kMsgBoxNotice);
    notice.DoModal(nullptr);
    return 0;
  }
  return RunWizard(app, mutex);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  // Before anything loads a DLL: the delay-loaded imports come after this.
  nivora::RestrictDllSearchToSystem32();
  // COM without OLE: OLE's windows and drag and drop are needed only by the folder picker,
  // which sets OLE up for its time.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  WorkInExecutableFolder();
  int exitCode = 0;
  {
    nivora::WizardKit kit(instance);
    exitCode = RunInstaller(kit.App());
  }
  CoUninitialize();
  return exitCode;
}
