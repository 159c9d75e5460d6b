/*
 * Writes the registry values from which the engine detects an earlier installation, and removes
 * them again. Each setter creates its key when needed, so values can be set in any order.
 * Construction and destruction both clear the keys and drop the cached data folder path, so that
 * no test sees another's folder.
 */
#include "installation_records.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "common/data_folder.h"
#include "common/files.h"
#include "common/handles.h"
#include "system/registry_records.h"

namespace nivora {
namespace {

UniqueRegKey CreateRecordKey(HKEY root, const wchar_t* path) {
  UniqueRegKey key;
  LONG status = RegCreateKeyExW(root, path, 0, nullptr, 0, RecordKeyAccess(), nullptr,
                                key.Receive(), nullptr);
  EXPECT_EQ(status, ERROR_SUCCESS) << "cannot create a record key";
  return key;
}

void SetText(HKEY root, const wchar_t* path, const std::wstring& name, const std::wstring& text) {
  UniqueRegKey key = CreateRecordKey(root, path);
  // The size is in bytes and includes the closing NUL: "1.5" is stored as (3 + 1) * 2 = 8 bytes.
  LONG status = RegSetValueExW(key.Get(), name.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  EXPECT_EQ(status, ERROR_SUCCESS) << "cannot write a record value";
}

}  // namespace

InstallationRecords::InstallationRecords(const std::wstring& dataFolder) {
  RemoveAll();
  CreateFolderTree(dataFolder);
  SetProductValue(L"NivoraAppData", dataFolder);
  // Only after the value is written, so that the next lookup reads the new folder.
  ResetDataFolderCacheForTesting();
}

InstallationRecords::~InstallationRecords() {
  RemoveAll();
  ResetDataFolderCacheForTesting();
}

void InstallationRecords::SetUninstallValue(const std::wstring& name, const std::wstring& text) {
  SetText(HKEY_LOCAL_MACHINE, kUninstallEntryKey, name, text);
}

void InstallationRecords::SetProductValue(const std::wstring& name, const std::wstring& text) {
  SetText(HKEY_CURRENT_USER, kProductKey, name, text);
}

void InstallationRecords::CreateEmptyUninstallEntry() {
  // The returned handle is closed at once; the key itself stays.
  CreateRecordKey(HKEY_LOCAL_MACHINE, kUninstallEntryKey);
}

void InstallationRecords::RemoveProductKey() {
  // The data folder stays the test's own: it is cached before its value goes, so the
  // user's Documents folder is not touched.
  GetDataFolder();
  RegDeleteTreeW(HKEY_CURRENT_USER, kProductKey);
}

void InstallationRecords::RemoveAll() {
  // Only the view bits are kept, since deleting takes the registry view and not the other access
  // rights.
  const REGSAM view = RecordKeyAccess() & (KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  // Results are ignored because the keys are often not there.
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kUninstallEntryKey, view, 0);
  RegDeleteTreeW(HKEY_CURRENT_USER, kProductKey);
}

}  // namespace nivora
