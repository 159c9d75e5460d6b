#include "stats/device_number.h"

#include <windows.h>

#include "common/handles.h"

namespace nivora {
namespace {

const wchar_t kCryptographyKey[] = L"SOFTWARE\\Microsoft\\Cryptography";
constexpr DWORD kValueBufferBytes = 260;

std::string& DeviceNumberStorage() {
  static std::string deviceNumber;
  return deviceNumber;
}

// IsWow64Process is missing on the oldest systems, so it is looked up rather than
// imported; a missing function means no WOW64.
bool AskWhetherWow64() {
  using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
  HMODULE kernel = GetModuleHandleW(L"kernel32");
  if (kernel == nullptr) return false;
  auto isWow64Process = reinterpret_cast<IsWow64ProcessFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "IsWow64Process")));
  BOOL wow64 = FALSE;
  return isWow64Process != nullptr && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool RunsUnderWow64() {
  static const bool wow64 = AskWhetherWow64();
  return wow64;
}

// Only the value is read, so only query access is asked for.
std::string ReadMachineGuid() {
  const REGSAM access = KEY_QUERY_VALUE | (RunsUnderWow64() ? KEY_WOW64_64KEY : 0);
  UniqueRegKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCryptographyKey, 0, access, key.Receive()) !=
      ERROR_SUCCESS) {
    return std::string();
  }
  // One byte less than the buffer is offered, so the text always stays terminated.
  char buffer[kValueBufferBytes] = {};
  DWORD bytes = kValueBufferBytes - 1;
  if (RegQueryValueExA(key.Get(), "MachineGuid", nullptr, nullptr,
                       reinterpret_cast<BYTE*>(buffer), &bytes) != ERROR_SUCCESS) {
    return std::string();
  }
  return std::string(buffer);
}

}  // namespace

bool LoadDeviceNumber() {
  DeviceNumberStorage() = ReadMachineGuid();
  return true;
}

const std::string& DeviceNumber() { return DeviceNumberStorage(); }

}  // namespace nivora
