#include "system/accepted_manifest_time.h"

#include <windows.h>

#include "system/registry_records.h"

namespace nivora {

const wchar_t kAcceptedManifestTimeValue[] = L"AcceptedManifestTime";

int64_t ReadAcceptedManifestTime() {
  UniqueRegKey key = OpenRecordKey(HKEY_LOCAL_MACHINE, kUninstallEntryKey);
  if (!key) return 0;
  uint64_t seconds = 0;
  DWORD type = 0;
  DWORD size = sizeof seconds;
  if (RegQueryValueExW(key.Get(), kAcceptedManifestTimeValue, nullptr, &type,
                       reinterpret_cast<BYTE*>(&seconds), &size) != ERROR_SUCCESS ||
      type != REG_QWORD || size != sizeof seconds || seconds > INT64_MAX) {
    return 0;
  }
  return static_cast<int64_t>(seconds);
}

bool RecordAcceptedManifestTime(int64_t seconds) {
  if (seconds <= ReadAcceptedManifestTime()) return true;
  UniqueRegKey key = OpenRecordKey(HKEY_LOCAL_MACHINE, kUninstallEntryKey);
  if (!key) return false;
  const uint64_t value = static_cast<uint64_t>(seconds);
  return RegSetValueExW(key.Get(), kAcceptedManifestTimeValue, 0, REG_QWORD,
                        reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
}

}  // namespace nivora
