#include "system/product_launch.h"

#include <windows.h>
#include <exdisp.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

#include "common/handles.h"
#include "system/install_facts.h"
#include "system/processes.h"

// shellapi.h maps ShellExecute to ShellExecuteW, which would rename the method of
// IShellDispatch2 called below; the plain shell call is spelled ShellExecuteW anyway.
#undef ShellExecute

namespace nivora {
namespace {

// A VARIANT cleared on every path.
class OwnedVariant {
 public:
  // Sets the type to VT_EMPTY; VariantClear in the destructor or in SetText would otherwise act on
  // indeterminate memory.
  OwnedVariant() { VariantInit(&value_); }
  ~OwnedVariant() { VariantClear(&value_); }
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;

  void SetText(const std::wstring& text) {
    // Releases what the variant held before, so a second SetText does not leak the first text.
    VariantClear(&value_);
    value_.vt = VT_BSTR;
    value_.bstrVal = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
  }
  VARIANT& Get() { return value_; }

 private:
  VARIANT value_;
};

// A BSTR freed on every path.
class OwnedBstr {
 public:
  explicit OwnedBstr(const std::wstring& text)
      : value_(SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()))) {}
  ~OwnedBstr() { SysFreeString(value_); }
  OwnedBstr(const OwnedBstr&) = delete;
  OwnedBstr& operator=(const OwnedBstr&) = delete;
  // Lends the string for a call; ownership stays here, so the receiver must not free it.
  BSTR Get() const { return value_; }

 private:
  BSTR value_;
};

// The dispatch of the desktop window in the shell windows collection.
bool FindDesktopWindowDispatch(ComPtr<IDispatch>& desktop) {
  ComPtr<IShellWindows> windows;
  if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                              windows.ReceiveVoid()))) {
    return false;
  }
  // Both variants stay empty, because the desktop is asked for by its class, SWC_DESKTOP, and not
  // by a location.
  OwnedVariant location;
  OwnedVariant root;
  LONG window = 0;
  // Compared with S_OK because SUCCEEDED would also let S_FALSE through. SWFO_NEEDDISPATCH
  // requests the dispatch object besides the window handle.
  return windows->FindWindowSW(&location.Get(), &root.Get(), SWC_DESKTOP, &window,
                               SWFO_NEEDDISPATCH, desktop.Receive()) == S_OK &&
         desktop;
}

// The automation object behind the desktop's folder view.
bool DesktopFolderView(IDispatch* desktop, ComPtr<IShellFolderViewDual>& folderView) {
  ComPtr<IShellBrowser> browser;
  // The browser is obtained as a service of the desktop window, since the dispatch object need not
  // implement IShellBrowser itself.
  if (FAILED(IUnknown_QueryService(desktop, SID_STopLevelBrowser, IID_IShellBrowser,
                                   browser.ReceiveVoid()))) {
    return false;
  }
  ComPtr<IShellView> view;
  if (FAILED(browser->QueryActiveShellView(view.Receive())) || !view) return false;
  ComPtr<IDispatch> background;
  // SVGIO_BACKGROUND selects the view as a whole, not the icons in it.
  if (FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.ReceiveVoid()))) {
    return false;
  }
  return SUCCEEDED(background->QueryInterface(IID_IShellFolderViewDual, folderView.ReceiveVoid()));
}

}  // namespace

IShellDispatch2* GetDesktopShellDispatch() {
  ComPtr<IDispatch> desktop;
  if (!FindDesktopWindowDispatch(desktop)) return nullptr;
  ComPtr<IShellFolderViewDual> folderView;
  if (!DesktopFolderView(desktop.Get(), folderView)) return nullptr;
  ComPtr<IDispatch> application;
  if (FAILED(folderView->get_Application(application.Receive())) || !application) return nullptr;
  // A raw pointer, because its reference passes to the caller; the intermediate objects are
  // released by their ComPtr on return.
  IShellDispatch2* shell = nullptr;
  if (FAILED(application->QueryInterface(IID_IShellDispatch2, reinterpret_cast<void**>(&shell)))) {
    return nullptr;
  }
  return shell;
}

bool LaunchAsDesktopUser(const std::wstring& target) {
  ComPtr<IShellDispatch2> shell;
  *shell.Receive() = GetDesktopShellDispatch();
  if (!shell) return false;
  OwnedBstr file(target);
  OwnedVariant arguments;
  OwnedVariant folder;
  OwnedVariant operation;
  OwnedVariant show;
  arguments.SetText(L"");
  folder.SetText(L"");
  operation.SetText(L"open");
  show.Get().vt = VT_I4;
  show.Get().lVal = SW_SHOWNORMAL;
  return shell->ShellExecute(file.Get(), arguments.Get(), folder.Get(), operation.Get(),
                             show.Get()) == S_OK;
}

namespace {

bool IsTokenElevated(HANDLE token) {
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  if (!GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size)) return true;
  return elevation.TokenIsElevated != 0;
}

// The user of a token; empty when it cannot be read.
std::vector<unsigned char> TokenUserOf(HANDLE token) {
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) user.clear();
  return user;
}

bool SameUser(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  return !a.empty() && !b.empty() &&
         EqualSid(reinterpret_cast<const TOKEN_USER*>(a.data())->User.Sid,
                  reinterpret_cast<const TOKEN_USER*>(b.data())->User.Sid);
}

// The desktop user's token: not elevated (the limited token of a UAC desktop, or a
// standard user's who gave an administrator's password), or else this process's own
// account's (UAC off). Never a service's.
bool IsDesktopUserToken(HANDLE token) {
  if (!IsTokenElevated(token)) return true;
  UniqueHandle own;
  return OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, own.Receive()) &&
         SameUser(TokenUserOf(token), TokenUserOf(own.Get()));
}

// A primary token of the process when it is the desktop user's; invalid otherwise.
UniqueHandle PrimaryDesktopUserToken(DWORD processId) {
  UniqueHandle primary;
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  UniqueHandle token;
  if (!process || !OpenProcessToken(process.Get(), TOKEN_DUPLICATE | TOKEN_QUERY, token.Receive()) ||
      !IsDesktopUserToken(token.Get())) {
    return primary;
  }
  const DWORD access = TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT |
                       TOKEN_ADJUST_SESSIONID;
  if (!DuplicateTokenEx(token.Get(), access, nullptr, SecurityImpersonation, TokenPrimary,
                        primary.Receive())) {
    primary.Reset();
  }
  return primary;
}

std::wstring InFolder(UINT (WINAPI* folderOf)(LPWSTR, UINT), const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = folderOf(folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(folder, length) + L"\\" + name : std::wstring();
}

// Explorer in this session, started from the Windows folder (System32 under Wine): the
// desktop's process where no window has registered as the shell's. 0 when none runs.
DWORD ExplorerInOwnSession() {
  const std::wstring places[] = {InFolder(&GetWindowsDirectoryW, L"explorer.exe"),
                                 InFolder(&GetSystemDirectoryW, L"explorer.exe")};
  for (DWORD id : ProcessIdsNamed(L"explorer.exe")) {
    if (!IsInOwnSession(id)) continue;
    const std::wstring image = ProcessImagePath(id);
    for (const std::wstring& place : places) {
      if (!place.empty() && lstrcmpiW(image.c_str(), place.c_str()) == 0) return id;
    }
  }
  return 0;
}

}  // namespace

bool IsProcessElevated() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return true;
  return IsTokenElevated(token.Get());
}

UniqueHandle OpenDesktopShellToken() {
  DWORD shellProcessId = 0;
  HWND shell = GetShellWindow();
  if (shell == nullptr || GetWindowThreadProcessId(shell, &shellProcessId) == 0) {
    shellProcessId = ExplorerInOwnSession();
  }
  return shellProcessId == 0 ? UniqueHandle() : PrimaryDesktopUserToken(shellProcessId);
}

DesktopLaunchWays SystemLaunchWays() {
  return DesktopLaunchWays{&LaunchAsDesktopUser, &IsProcessElevated, &OpenDesktopShellToken};
}

namespace {

bool IsAddress(const std::wstring& target) { return target.find(L"://") != std::wstring::npos; }

// The command the address's scheme is opened with, as the user's associations say.
std::wstring SchemeCommand(const std::wstring& address) {
  const std::wstring scheme = address.substr(0, address.find(L':'));
  wchar_t command[2048] = {};
  DWORD length = ARRAYSIZE(command);
  if (FAILED(AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_COMMAND, scheme.c_str(), L"open", command,
                               &length))) {
    return std::wstring();
  }
  return command;
}

// The program's folder, its working folder as a shortcut would give it; empty for an
// address.
std::wstring WorkingFolderOf(const std::wstring& target) {
  if (IsAddress(target)) return std::wstring();
  const size_t backslash = target.find_last_of(L"\\/");
  return backslash == std::wstring::npos ? std::wstring() : target.substr(0, backslash);
}

LaunchOutcome StartWithToken(HANDLE token, const std::wstring& target) {
  std::wstring commandLine = DesktopCommandLine(target);
  if (commandLine.empty()) return LaunchOutcome::kFailed;
  const std::wstring folder = WorkingFolderOf(target);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.lpDesktop = const_cast<wchar_t*>(L"winsta0\\default");
  PROCESS_INFORMATION started = {};
  if (!CreateProcessWithTokenW(token, 0, nullptr, &commandLine[0], CREATE_UNICODE_ENVIRONMENT,
                               nullptr, folder.empty() ? nullptr : folder.c_str(), &startup,
                               &started)) {
    return LaunchOutcome::kFailed;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return LaunchOutcome::kStarted;
}

}  // namespace

std::wstring DesktopCommandLine(const std::wstring& target) {
  if (!IsAddress(target)) return L"\"" + target + L"\"";
  std::wstring command = SchemeCommand(target);
  if (command.empty()) return command;
  const size_t placeholder = command.find(L"%1");
  if (placeholder == std::wstring::npos) return command + L" \"" + target + L"\"";
  return command.replace(placeholder, 2, target);
}

LaunchOutcome StartAsDesktopUser(const std::wstring& target, const DesktopLaunchWays& ways) {
  if (ways.askDesktopShell(target)) return LaunchOutcome::kStarted;
  if (!ways.isElevated()) {
    // Already the user's own rights: a plain start gives the product no more.
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32 ? LaunchOutcome::kStarted : LaunchOutcome::kFailed;
  }
  UniqueHandle token = ways.openShellToken();
  if (!token) return LaunchOutcome::kNoUnelevatedWay;
  return StartWithToken(token.Get(), target);
}

LaunchOutcome LaunchProduct(const std::wstring& installDir, const DesktopLaunchWays& ways) {
  return StartAsDesktopUser(ProductLauncherPath(installDir), ways);
}

}  // namespace nivora
