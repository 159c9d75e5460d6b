// The few Win32 declarations that the platform-neutral sources reach, for the native
// (Linux) sanitizer build only. Texts keep Windows' shape: each wchar_t holds one UTF-16
// code unit, as on Windows, although wchar_t is 32 bits wide here.
#ifndef NIVORA_TESTS_NATIVE_WIN32_SHIM_WINDOWS_H
#define NIVORA_TESTS_NATIVE_WIN32_SHIM_WINDOWS_H

#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using DWORD = uint32_t;
using LONG = int32_t;
using HRESULT = int32_t;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;
using LPCSTR = const char*;
using LPSTR = char*;
using LPBOOL = BOOL*;

#define WINAPI
#define TRUE 1
#define FALSE 0
#define S_OK static_cast<HRESULT>(0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define CP_UTF8 65001u
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};

// UTF-8 from and to UTF-16 code units, flags 0, with Windows' answers: the units needed
// when the output size is 0, 0 when the output is too small, U+FFFD for what is invalid.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes, LPWSTR out, int units);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int units, LPSTR out, int bytes,
                        LPCSTR defaultChar, LPBOOL usedDefault);
// Ordinal comparison, upper-cased per character when ignoreCase is set.
int CompareStringOrdinal(LPCWSTR a, int aCount, LPCWSTR b, int bCount, BOOL ignoreCase);
// Windows path resolution is not reproduced here: always 0 (failure), so code that needs
// it refuses, and the native tests do not exercise it.
DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* filePart);

#endif
