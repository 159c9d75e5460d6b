/*
 * Gives each registry test a clean start and takes away what it leaves behind. SetUp deletes the
 * product's records, then notes for each record path the topmost key that does not exist yet;
 * TearDown deletes the records again and then those noted keys. The free functions read and write
 * raw values in a view the caller picks, so tests can check the stored data without going through
 * the product's own code.
 */
#include "record_keys_fixture.h"

#include <shlwapi.h>

#include "common/data_folder.h"
#include "common/handles.h"
#include "system/desktop_shortcut.h"

namespace testrecords {
namespace {

struct RecordPath {
  HKEY root;
  const wchar_t* path;
};

// Every key the product writes, with the keys above it.
const RecordPath kRecordPaths[] = {
    {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\nivora"},
    {HKEY_CURRENT_USER, L"SOFTWARE\\nivora"},
    {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {HKEY_CLASSES_ROOT, L"Directory\\Background\\shell\\nivora"},
};

// The shallowest key on the path that does not exist yet (the path itself when only
// it is missing, or the last component when everything exists).
std::wstring FirstMissingKey(HKEY root, const std::wstring& path) {
  // For "SOFTWARE\\nivora" the loop tries "SOFTWARE" and then, with end at npos, the whole path.
  // The npos test must come before the next step, because end + 1 would wrap to 0 and start over.
  // Empty text means that the full path exists.
  for (size_t end = path.find(L'\\'); ; end = path.find(L'\\', end + 1)) {
    std::wstring prefix = path.substr(0, end);
    if (!KeyExists(root, prefix, k32BitView)) return prefix;
    if (end == std::wstring::npos) return std::wstring();
  }
}

void DeleteTree(HKEY root, const std::wstring& path) {
  size_t split = path.find_last_of(L'\\');
  if (split == std::wstring::npos) {
    SHDeleteKeyW(root, path.c_str());
    return;
  }
  // SHDeleteKeyW takes no view flag, so the parent is opened in the 32-bit view and the last key
  // is deleted relative to that handle.
  nivora::UniqueRegKey parent;
  if (RegOpenKeyExW(root, path.substr(0, split).c_str(), 0, KEY_ALL_ACCESS | k32BitView,
                    parent.Receive()) == ERROR_SUCCESS) {
    SHDeleteKeyW(parent.Get(), path.substr(split + 1).c_str());
  }
}

void DeleteRunValue() {
  nivora::UniqueRegKey run;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRecordPaths[2].path, 0, KEY_ALL_ACCESS | k32BitView,
                    run.Receive()) == ERROR_SUCCESS) {
    // Only the product's value goes, since the Run key also holds the entries of other programs.
    RegDeleteValueW(run.Get(), L"nivora");
  }
}

// The indexes here and in DeleteRunValue follow the order of kRecordPaths, so a reordered table
// needs both changed.
void RemoveProductRecords() {
  DeleteTree(HKEY_LOCAL_MACHINE, kRecordPaths[0].path);
  DeleteTree(HKEY_CURRENT_USER, kRecordPaths[1].path);
  DeleteRunValue();
  DeleteTree(HKEY_CLASSES_ROOT, kRecordPaths[3].path);
  nivora::RemoveDesktopShortcut();
  nivora::ResetDataFolderCacheForTesting();
}

}  // namespace

RawValue ReadRaw(HKEY root, const std::wstring& path, const wchar_t* name, REGSAM view) {
  RawValue value;
  nivora::UniqueRegKey key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, key.Receive()) != ERROR_SUCCESS) {
    return value;
  }
  // A value above 4096 bytes makes the query fail and is reported as not found.
  std::vector<BYTE> data(4096);
  DWORD bytes = static_cast<DWORD>(data.size());
  if (RegQueryValueExW(key.Get(), name, nullptr, &value.type, data.data(), &bytes) !=
      ERROR_SUCCESS) {
    return value;
  }
  value.found = true;
  value.bytes = bytes;
  // The byte count becomes a character count with the terminator kept: "2.0.5" stored in 12 bytes
  // gives 6 characters.
  value.stored.assign(reinterpret_cast<const wchar_t*>(data.data()), bytes / sizeof(wchar_t));
  return value;
}

bool KeyExists(HKEY root, const std::wstring& path, REGSAM view) {
  nivora::UniqueRegKey key;
  return RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, key.Receive()) == ERROR_SUCCESS;
}

bool CreateKeyWithValue(HKEY root, const std::wstring& path, const wchar_t* name,
                        const std::wstring& text, REGSAM view) {
  nivora::UniqueRegKey key;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                      key.Receive(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The size is in bytes and includes the terminator, so "old" is written as (3 + 1) * 2 = 8
  // bytes.
  return RegSetValueExW(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

void RecordKeysTest::SetUp() {
  // Has to come before the search for missing keys. A product key left by an earlier run would
  // otherwise count as existing and not be noted for removal.
  RemoveProductRecords();
  for (const RecordPath& record : kRecordPaths) {
    std::wstring missing = FirstMissingKey(record.root, record.path);
    if (!missing.empty()) owned_.push_back({record.root, missing});
  }
  // The Run key belongs to Windows; the product only opens it.
  nivora::UniqueRegKey run;
  // Created after the search, so a Run key that was missing is already noted and goes again in
  // TearDown.
  RegCreateKeyExW(HKEY_CURRENT_USER, kRecordPaths[2].path, 0, nullptr, 0,
                  KEY_ALL_ACCESS | k32BitView, nullptr, run.Receive(), nullptr);
}

void RecordKeysTest::TearDown() {
  RemoveProductRecords();
  Forget();
}

void RecordKeysTest::Forget() {
  // Deleting the topmost noted key takes everything below it along. Keys that are already gone
  // just make the call fail, which is ignored.
  for (const Owned& key : owned_) DeleteTree(key.root, key.path);
  owned_.clear();
}

}  // namespace testrecords
