/*
 * Changes drive letters of a Wine prefix by sending requests to the mount manager device.
 * DefineDrive and QueryDrive exchange a fixed record followed by strings, and the registry helpers
 * save and restore the drive type value kept beside the mapping. ScopedDrive combines them: it
 * records the old state, applies the new one and undoes it on destruction. OnlySystemDriveFixed
 * holds one ScopedDrive for each drive it changes.
 */
#include "wine_drives.h"

#include <winioctl.h>

#include <cstring>
#include <memory>

#include "common/handles.h"

namespace testdrives {
namespace {

// Wine's mount manager interface (include/ddk/mountmgr.h of Wine).
constexpr ULONG kMountManagerType = 'm';
constexpr DWORD kDefineUnixDrive =
    CTL_CODE(kMountManagerType, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
constexpr DWORD kQueryUnixDrive = CTL_CODE(kMountManagerType, 33, METHOD_BUFFERED, FILE_READ_ACCESS);

// Header of the request and reply buffers. The offsets count bytes from the start of the record to
// zero-terminated strings behind it, and 0 means that the string is absent.
struct UnixDriveRecord {
  ULONG size;
  ULONG type;
  ULONG fsType;
  DWORD serial;
  ULONGLONG unixDevice;
  WCHAR letter;
  USHORT mountPointOffset;
  USHORT deviceOffset;
  USHORT labelOffset;
};

const wchar_t kWineDrivesKey[] = L"Software\\Wine\\Drives";

nivora::UniqueHandle OpenMountManager() {
  return nivora::UniqueHandle(CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
}

bool DefineDrive(wchar_t letter, UINT type, const std::string& unixPath) {
  nivora::UniqueHandle manager = OpenMountManager();
  if (!manager) return false;
  // The extra byte keeps the path zero-terminated, and the zero fill leaves the device and label
  // offsets at 0.
  std::vector<char> input(sizeof(UnixDriveRecord) + unixPath.size() + 1, 0);
  auto* record = reinterpret_cast<UnixDriveRecord*>(input.data());
  record->size = static_cast<ULONG>(input.size());
  record->type = type;
  record->letter = static_cast<WCHAR>(towlower(letter));
  // With DRIVE_NO_ROOT_DIR the record carries no path, which removes the letter instead of mapping
  // it.
  if (type != DRIVE_NO_ROOT_DIR) {
    record->mountPointOffset = sizeof(UnixDriveRecord);
    std::memcpy(input.data() + sizeof(UnixDriveRecord), unixPath.c_str(), unixPath.size());
  }
  DWORD returned = 0;
  return DeviceIoControl(manager.Get(), kDefineUnixDrive, input.data(),
                         static_cast<DWORD>(input.size()), nullptr, 0, &returned, nullptr) != 0;
}

std::wstring ValueName(wchar_t letter) { return std::wstring{static_cast<wchar_t>(towlower(letter)), L':'}; }

bool ReadDriveTypeValue(wchar_t letter, std::wstring& text) {
  wchar_t buffer[64] = {};
  // Offers 126 of the 128 bytes, so the last character of the buffer stays zero.
  DWORD bytes = sizeof buffer - sizeof(wchar_t);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kWineDrivesKey, ValueName(letter).c_str(), RRF_RT_REG_SZ,
                   nullptr, buffer, &bytes) != ERROR_SUCCESS) {
    return false;
  }
  text = buffer;
  return true;
}

void RestoreDriveTypeValue(wchar_t letter, bool existed, const std::wstring& text) {
  nivora::UniqueRegKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWineDrivesKey, 0, KEY_ALL_ACCESS, key.Receive()) !=
      ERROR_SUCCESS) {
    return;
  }
  // A value that was there is written back with its terminator counted in the size; one that was
  // absent is deleted, so no new value stays behind.
  if (existed) {
    RegSetValueExW(key.Get(), ValueName(letter).c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  } else {
    RegDeleteValueW(key.Get(), ValueName(letter).c_str());
  }
}

}  // namespace

DriveMapping QueryDrive(wchar_t letter) {
  DriveMapping mapping;
  nivora::UniqueHandle manager = OpenMountManager();
  if (!manager) return mapping;
  std::vector<char> buffer(4096, 0);
  auto* record = reinterpret_cast<UnixDriveRecord*>(buffer.data());
  record->letter = static_cast<WCHAR>(towlower(letter));
  DWORD returned = 0;
  // The request is just the record, but the reply may fill all of the buffer except its last byte.
  // That byte stays zero and ends the path read below.
  if (!DeviceIoControl(manager.Get(), kQueryUnixDrive, buffer.data(), sizeof(UnixDriveRecord),
                       buffer.data(), static_cast<DWORD>(buffer.size() - 1), &returned, nullptr)) {
    return mapping;
  }
  mapping.exists = true;
  mapping.type = record->type;
  if (record->mountPointOffset != 0 && record->mountPointOffset < buffer.size()) {
    mapping.unixPath = buffer.data() + record->mountPointOffset;
  }
  return mapping;
}

// Searches from Z down to D, so A, B and C are never handed out.
wchar_t UnusedDriveLetter() {
  const DWORD drives = GetLogicalDrives();
  for (wchar_t letter = L'Z'; letter >= L'D'; --letter) {
    // Bit 0 stands for A, so Z is bit 25. The mount manager is asked as well, so a letter it has
    // on record is skipped even when its bit is clear.
    if (!(drives & (1u << (letter - L'A'))) && !QueryDrive(letter).exists) return letter;
  }
  return 0;
}

// The old mapping is read in the initializer list and the old registry value in the body, both
// before DefineDrive changes anything.
ScopedDrive::ScopedDrive(wchar_t letter, UINT type, const std::string& unixPath)
    : letter_(letter), before_(QueryDrive(letter)) {
  registryValueBefore_ = ReadDriveTypeValue(letter, registryTextBefore_);
  // Success also requires that Windows calls report the requested type, not just that the request
  // was accepted.
  ok_ = DefineDrive(letter, type, unixPath) && GetDriveTypeW(Root().c_str()) == type;
}

// Runs whether or not ok_ is set. The registry value comes last because redefining the drive can
// rewrite it.
ScopedDrive::~ScopedDrive() {
  if (before_.exists) {
    DefineDrive(letter_, before_.type, before_.unixPath);
  } else {
    DefineDrive(letter_, DRIVE_NO_ROOT_DIR, std::string());
  }
  RestoreDriveTypeValue(letter_, registryValueBefore_, registryTextBefore_);
}

OnlySystemDriveFixed::OnlySystemDriveFixed() {
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  const DWORD drives = GetLogicalDrives();
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    // Skips letters without a drive and the system drive, whose letter is the first character of
    // the system directory.
    if (!(drives & (1u << (letter - L'A'))) || letter == towupper(system[0])) continue;
    const wchar_t root[] = {letter, L':', L'\\', L'\0'};
    if (GetDriveTypeW(root) != DRIVE_FIXED) continue;
    DriveMapping mapping = QueryDrive(letter);
    // Maps the letter to the folder it already has, so just the reported type changes.
    auto changed = std::make_unique<ScopedDrive>(letter, DRIVE_REMOTE, mapping.unixPath);
    // One failure makes the result false for good, but the loop goes on. With no other fixed drive
    // it stays true.
    ok_ = ok_ && mapping.exists && changed->ok();
    // Keeping the object here holds the change until this instance is destroyed.
    changed_.push_back(std::move(changed));
  }
}

}  // namespace testdrives
