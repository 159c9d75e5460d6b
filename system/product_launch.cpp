/*
 * Starts the product through the desktop shell, so that it gets the rights of the shell's user and
 * not those of an elevated installer. The way there leads from the shell windows collection to the
 * desktop window, its browser, its active view and that view's automation object, whose
 * application object offers ShellExecute. If a link of this chain is missing or the shell refuses,
 * LaunchProduct starts the launcher from this process. The caller must have initialised COM;
 * otherwise the first step fails and the direct start is used.
 */
#include "system/product_launch.h"

#include <windows.h>
#include <exdisp.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "common/handles.h"
#include "system/install_facts.h"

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

bool LaunchAsDesktopUser(const std::wstring& path) {
  // Takes over the reference returned by GetDesktopShellDispatch, so it is released on every way
  // out.
  ComPtr<IShellDispatch2> shell;
  *shell.Receive() = GetDesktopShellDispatch();
  if (!shell) return false;
  OwnedBstr file(path);
  OwnedVariant arguments;
  OwnedVariant folder;
  OwnedVariant operation;
  OwnedVariant show;
  arguments.SetText(L"");
  folder.SetText(L"");
  operation.SetText(L"open");
  show.Get().vt = VT_I4;
  show.Get().lVal = SW_SHOWNORMAL;
  // The variants go by value as shallow copies, so the local objects still own the texts and free
  // them after the call. S_OK means the shell took the request, not that the program is already
  // running.
  return shell->ShellExecute(file.Get(), arguments.Get(), folder.Get(), operation.Get(),
                             show.Get()) == S_OK;
}

void LaunchProductDirectly(const std::wstring& installDir) {
  const std::wstring launcher = ProductLauncherPath(installDir);
  ShellExecuteW(nullptr, L"open", launcher.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void LaunchProduct(const std::wstring& installDir) {
  if (LaunchAsDesktopUser(ProductLauncherPath(installDir))) return;
  // No desktop shell to ask: the product starts directly, with the installer's rights.
  LaunchProductDirectly(installDir);
}

}  // namespace nivora
