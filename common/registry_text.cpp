/*
 * Reads a registry value through one fixed stack buffer.
 */
#include "common/registry_text.h"

#include "common/paths.h"

namespace nivora {

std::wstring ReadRegistryText(HKEY key, const std::wstring& valueName) {
  wchar_t buffer[kPathBufferChars] = {};
  // Registry text may be stored without a terminator, so 518 of the 520 bytes are offered and the
  // zero fill ends it.
  DWORD bytes = (kPathBufferChars - 1) * sizeof(wchar_t);  // the last character stays NUL
  DWORD type = 0;
  if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                       &bytes) != ERROR_SUCCESS) {
    return std::wstring();
  }
  return std::wstring(buffer);
}

}  // namespace nivora
