// CoCreateGuid for the native sanitizer build (see windows.h beside this file).
#ifndef NIVORA_TESTS_NATIVE_WIN32_SHIM_OBJBASE_H
#define NIVORA_TESTS_NATIVE_WIN32_SHIM_OBJBASE_H

#include "windows.h"

// A random version-4 GUID.
HRESULT CoCreateGuid(GUID* guid);

#endif
