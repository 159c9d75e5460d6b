/*
 * Prepares the current user's registry and the data folder for a run. The uninstall entry goes
 * first, then the folder is recorded in the registry, created, and given its configuration file;
 * the first failure of these last three ends the sequence.
 */
#include "bench/common/product_state.h"

#include <windows.h>

#include "common/files.h"
#include "common/handles.h"
#include "common/paths.h"
#include "common/text.h"
#include "system/registry_records.h"

namespace nivora {
namespace {

bool SetDataFolderValue(const std::wstring& folder) {
  UniqueRegKey key;
  // Opens the key or creates it, so a machine without the product works too.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kProductKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      RecordKeyAccess(), nullptr, key.Receive(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // REG_SZ data is counted in bytes with its terminator: "D:\data" has 7 characters and takes 16
  // bytes.
  const DWORD bytes = static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key.Get(), L"NivoraAppData", 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(folder.c_str()), bytes) == ERROR_SUCCESS;
}

bool WriteDevConfig(const std::wstring& dataFolder, const std::wstring& baseUrl) {
  const std::string text = "[install]\r\nurlrequest=" + WideToUtf8(baseUrl) + "\r\n";
  return WriteFileBytes(EnsureTrailingBackslash(dataFolder) + L"devconfig.ini",
                        Bytes(text.begin(), text.end()));
}

}  // namespace

bool ResetProductState(const std::wstring& dataFolder, const std::wstring& baseUrl) {
  RemoveUninstallEntry();
  if (!SetDataFolderValue(dataFolder)) return false;
  return CreateFolderTree(dataFolder) && WriteDevConfig(dataFolder, baseUrl);
}

}  // namespace nivora
