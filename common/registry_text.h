// Reading a registry value as text.
#ifndef NIVORA_COMMON_REGISTRY_TEXT_H
#define NIVORA_COMMON_REGISTRY_TEXT_H

#include <windows.h>

#include <string>

namespace nivora {

// The value read into a zero-filled 260-character buffer, at most 259 characters,
// whatever its stored type; the text up to the first NUL, or empty on any error
// (a longer value included).
std::wstring ReadRegistryText(HKEY key, const std::wstring& valueName);

}  // namespace nivora

#endif
