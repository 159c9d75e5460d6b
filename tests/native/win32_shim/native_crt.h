// The Microsoft C runtime's number readers that the product's sources call, for the
// native sanitizer build; force-included into every native source. Leading blanks, an
// optional sign, then digits; 0 without digits; values beyond the range clamp to it.
#ifndef NIVORA_TESTS_NATIVE_WIN32_SHIM_NATIVE_CRT_H
#define NIVORA_TESTS_NATIVE_WIN32_SHIM_NATIVE_CRT_H

#ifdef __cplusplus
int _wtoi(const wchar_t* text);
long long _wtoi64(const wchar_t* text);
long long _atoi64(const char* text);
#endif

#endif
