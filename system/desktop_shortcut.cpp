/*
 * Builds a shell link in memory through COM and has it save itself as a file on the desktop.
 * CreateProductShortcut passes the launcher as both target and icon to CreateDesktopShortcut,
 * which sets up COM before SaveShortcut does the work. Creation and removal both take the file
 * name from DesktopShortcutPath, so they act on the same file.
 */
#include "system/desktop_shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "common/handles.h"
#include "common/paths.h"
#include "system/thread_apartment.h"

namespace nivora {
namespace {

// The folder part of the target: up to its last "/" or backslash, else the whole text.
std::wstring WorkingFolderOf(const std::wstring& target) {
  // "D:\Nivora\Portal.exe" gives "D:\Nivora"; the separator itself is dropped.
  size_t separator = target.find_last_of(L"\\/");
  return separator == std::wstring::npos ? target : target.substr(0, separator);
}

bool SaveShortcut(const std::wstring& file, const std::wstring& target,
                  const std::wstring& iconPath) {
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.ReceiveVoid()))) {
    return false;
  }
  link->SetPath(target.c_str());
  link->SetWorkingDirectory(WorkingFolderOf(target).c_str());
  link->SetArguments(L"");
  if (!iconPath.empty()) link->SetIconLocation(iconPath.c_str(), 0);
  ComPtr<IPersistFile> persist;
  // The link object writes its own file through this second interface, so the settings above must
  // be in place before Save.
  if (FAILED(link->QueryInterface(IID_IPersistFile, persist.ReceiveVoid()))) return false;
  return SUCCEEDED(persist->Save(file.c_str(), FALSE));
}

}  // namespace

std::wstring DesktopShortcutPath() {
  wchar_t desktop[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE)) {
    return std::wstring();
  }
  return std::wstring(desktop) + L"\\nivora.lnk";
}

bool CreateDesktopShortcut(const std::wstring& target, const std::wstring& iconPath) {
  // Has to come before SaveShortcut, whose CoCreateInstance fails on a thread without COM. The
  // interface pointers used there are released before this object goes out of scope.
  ThreadApartment com(ThreadApartment::Kind::kCom);
  const std::wstring file = DesktopShortcutPath();
  if (file.empty() || !FitsPathBuffer(file)) return false;
  return SaveShortcut(file, target, iconPath);
}

bool CreateProductShortcut(const InstallFacts& facts) {
  const std::wstring launcher = ProductLauncherPath(facts.installDir);
  CreateDesktopShortcut(launcher, launcher);
  return true;
}

bool RemoveDesktopShortcut() {
  const std::wstring file = DesktopShortcutPath();
  // A shortcut that is already gone counts as removed.
  if (!file.empty()) DeleteFileW(file.c_str());
  return true;
}

}  // namespace nivora
