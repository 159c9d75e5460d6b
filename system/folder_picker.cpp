#include "system/folder_picker.h"

#include <windows.h>
#include <shlobj.h>

#include <memory>

#include "system/thread_apartment.h"

namespace nivora {
namespace {

// BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_UAHINT | BIF_NONEWFOLDERBUTTON
constexpr UINT kPickerFlags = 0x351;

struct ItemListFree {
  void operator()(ITEMIDLIST* item) const { CoTaskMemFree(item); }
};
using UniqueItemList = std::unique_ptr<ITEMIDLIST, ItemListFree>;

}  // namespace

std::wstring BrowseForFolder() {
  // The dialog's new style (drag and drop in its tree) needs OLE on the calling thread, which
  // the installer sets up nowhere else.
  ThreadApartment ole(ThreadApartment::Kind::kOle);
  wchar_t displayName[MAX_PATH] = {};
  BROWSEINFOW info = {};
  info.hwndOwner = GetForegroundWindow();
  info.pszDisplayName = displayName;
  info.lpszTitle = L"浏览文件夹";
  info.ulFlags = kPickerFlags;
  UniqueItemList item(SHBrowseForFolderW(&info));
  if (!item) return std::wstring();
  wchar_t path[MAX_PATH] = {};
  if (!SHGetPathFromIDListW(item.get(), path)) return std::wstring();
  return path;
}

}  // namespace nivora
