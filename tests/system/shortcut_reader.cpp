/*
 * Loads a shortcut file through the shell link COM object and copies its properties into a plain
 * Shortcut. A failure before the file is loaded returns the default values with loaded still
 * false.
 */
#include "shortcut_reader.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "common/handles.h"

namespace testshortcut {

Shortcut ReadShortcut(const std::wstring& file) {
  Shortcut shortcut;
  nivora::ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.ReceiveVoid()))) {
    return shortcut;
  }
  nivora::ComPtr<IPersistFile> persist;
  if (FAILED(link->QueryInterface(IID_IPersistFile, persist.ReceiveVoid())) ||
      FAILED(persist->Load(file.c_str(), STGM_READ))) {
    return shortcut;
  }
  // Set before the properties are read: a getter that fails later leaves just its own field at the
  // default.
  shortcut.loaded = true;
  wchar_t text[MAX_PATH] = {};
  if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH))) shortcut.target = text;
  // Cleared before the next call so that text from the previous property cannot be taken for this
  // one.
  text[0] = L'\0';
  if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH))) shortcut.workingFolder = text;
  text[0] = L'\0';
  if (SUCCEEDED(link->GetArguments(text, MAX_PATH))) shortcut.arguments = text;
  text[0] = L'\0';
  int index = -1;
  if (SUCCEEDED(link->GetIconLocation(text, MAX_PATH, &index))) {
    shortcut.iconPath = text;
    shortcut.iconIndex = index;
  }
  return shortcut;
}

}  // namespace testshortcut
