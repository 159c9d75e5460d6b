#include "system/registry_records.h"

#include <shlwapi.h>

#include <cstdio>
#include <string>

#include "build_settings.h"
#include "common/data_folder.h"
#include "common/registry_text.h"
#include "common/text.h"

namespace nivora {

// The entry is written through its full path but deleted by name from this parent, so the two
// paths and kProductKeyName must stay in step.
const wchar_t kUninstallParentKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const wchar_t kUninstallEntryKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\nivora";
const wchar_t kProductKey[] = L"SOFTWARE\\nivora";
const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValueName[] = L"nivora";
const wchar_t kDesktopMenuParentKey[] = L"Directory\\Background\\shell";
const wchar_t kProductKeyName[] = L"nivora";

namespace {

// Registry view of the records: a 32-bit process is already in it.
#ifdef _WIN64
constexpr REGSAM kRecordView = KEY_WOW64_32KEY;
#else
constexpr REGSAM kRecordView = 0;
#endif

// REG_SZ written with a byte count of twice the characters, the terminator not
// counted, as the records have always been written; the system still stores the NUL
// that follows the text in the buffer.
void WriteText(HKEY key, const wchar_t* name, const std::wstring& text) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() * sizeof(wchar_t)));
}

UniqueRegKey OpenOrCreateRecordKey(HKEY root, const wchar_t* path) {
  UniqueRegKey key = OpenRecordKey(root, path);
  if (key) return key;
  // Creates missing parent keys as well; a non-volatile key survives a restart.
  if (RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, RecordKeyAccess(), nullptr,
                      key.Receive(), nullptr) != ERROR_SUCCESS) {
    key.Reset();
  }
  return key;
}

std::wstring TodayText() {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  char text[16] = {};
  std::snprintf(text, sizeof text, "%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
  return Utf8ToWide(text);
}

}  // namespace

std::wstring QuotedWhenBlank(const std::wstring& path) {
  if (path.find_first_of(L" \t") == std::wstring::npos) return path;
  return L"\"" + path + L"\"";
}

std::wstring UnquotedPath(const std::wstring& commandLine) {
  if (commandLine.empty() || commandLine[0] != L'"') return commandLine;
  const size_t closing = commandLine.find(L'"', 1);
  return commandLine.substr(1, closing == std::wstring::npos ? std::wstring::npos : closing - 1);
}

std::wstring ReadRecordPath(HKEY key, const wchar_t* name) {
  return UnquotedPath(ReadRegistryText(key, name));
}

// Full access to the machine-wide keys normally takes administrator rights; without them the open
// fails and the calling function returns false.
REGSAM RecordKeyAccess() { return KEY_ALL_ACCESS | kRecordView; }

UniqueRegKey OpenRecordKey(HKEY root, const wchar_t* path) {
  UniqueRegKey key;
  // Failure is passed on as an empty key, which callers test in place of an error code.
  if (RegOpenKeyExW(root, path, 0, RecordKeyAccess(), key.Receive()) != ERROR_SUCCESS) key.Reset();
  return key;
}

bool WriteUninstallEntry(const InstallFacts& facts) {
  UniqueRegKey key = OpenOrCreateRecordKey(HKEY_LOCAL_MACHINE, kUninstallEntryKey);
  if (!key) return false;
  const std::wstring folder = facts.installDir + L"\\";
  WriteText(key.Get(), L"Publisher", L"Nivora团队");
  WriteText(key.Get(), L"DisplayName", L"Nivora");
  WriteText(key.Get(), L"DisplayIcon", folder + L"Portal.exe");
  WriteText(key.Get(), L"DisplayVersion", facts.version);
  WriteText(key.Get(), L"InstallDate", TodayText());
  WriteText(key.Get(), L"InstallLocation", folder);
  WriteText(key.Get(), L"ResLocation", facts.resourceDir + L"\\");
  WriteText(key.Get(), L"UninstallString", QuotedWhenBlank(folder + L"uninstall.exe"));
  WriteText(key.Get(), L"UrlInfoAbout", NIVORA_ABOUT_URL);
  return true;
}

bool WriteProductKey(const InstallFacts& facts) {
  UniqueRegKey key = OpenOrCreateRecordKey(HKEY_CURRENT_USER, kProductKey);
  if (!key) return false;
  // Unlike in the uninstall entry, both folders are stored here as they come, with no backslash
  // added.
  WriteText(key.Get(), L"installBiZhiDir", facts.resourceDir);
  WriteText(key.Get(), L"installDir", facts.installDir);
  WriteText(key.Get(), L"ProductVersion", facts.version);
  WriteText(key.Get(), L"UpdateVersion", facts.version);
  return true;
}

bool WriteDataFolderValue() {
  // Only opens the key, so nothing is written when the product key does not exist.
  UniqueRegKey key = OpenRecordKey(HKEY_CURRENT_USER, kProductKey);
  if (!key) return false;
  WriteText(key.Get(), L"NivoraAppData", GetDataFolder());
  return true;
}

bool EnableAutoStart(const InstallFacts& facts) {
  UniqueRegKey key = OpenRecordKey(HKEY_CURRENT_USER, kRunKey);
  if (!key) return false;
  WriteText(key.Get(), kRunValueName, QuotedWhenBlank(ProductLauncherPath(facts.installDir)));
  return true;
}

bool DisableAutoStart() {
  UniqueRegKey key = OpenRecordKey(HKEY_CURRENT_USER, kRunKey);
  if (!key) return false;
  // Also false when the value was not there to begin with, so false does not mean that automatic
  // start is still on.
  return RegDeleteValueW(key.Get(), kRunValueName) == ERROR_SUCCESS;
}

bool RemoveUninstallEntry() {
  // The view chosen here is given again in the delete call below, so the key is removed from the
  // view it was written to.
  UniqueRegKey parent = OpenRecordKey(HKEY_LOCAL_MACHINE, kUninstallParentKey);
  if (!parent) return false;
  // Deletes the key only when it has no subkeys.
  return RegDeleteKeyExW(parent.Get(), kProductKeyName, kRecordView, 0) == ERROR_SUCCESS;
}

bool RemoveDesktopMenu() {
  UniqueRegKey parent = OpenRecordKey(HKEY_CLASSES_ROOT, kDesktopMenuParentKey);
  if (!parent) return false;
  // Removes the menu key with everything below it, whereas RemoveUninstallEntry fails on a key
  // that has subkeys.
  return SHDeleteKeyW(parent.Get(), kProductKeyName) == ERROR_SUCCESS;
}

}  // namespace nivora
