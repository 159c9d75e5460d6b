// The delay-load helper asks this hook before it loads a delay-loaded DLL. Left to
// itself it would load the DLL by bare name, which on a Windows 7 without KB2533623
// searches the executable's folder first; the hook loads it by its full path instead.
#include <windows.h>
#include <delayimp.h>

#include "app/dll_search.h"

namespace {

FARPROC WINAPI LoadDelayedDllByFullPath(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary) return nullptr;
  HMODULE module = nivora::LoadSystemDll(info->szDll);
  if (module == nullptr) {
    // Returning null would let the helper try the bare name. Failing the call the way
    // the helper itself fails it ends the process instead, as a missing DLL does.
    ULONG_PTR argument = reinterpret_cast<ULONG_PTR>(info);
    RaiseException(VcppException(ERROR_SEVERITY_ERROR, ERROR_MOD_NOT_FOUND), 0, 1, &argument);
  }
  return reinterpret_cast<FARPROC>(module);
}

}  // namespace

// Read by the delay-load helper of the C runtime (replaces its empty default, which the
// linker then leaves out).
extern "C" {
__attribute__((used)) PfnDliHook __pfnDliNotifyHook2 = LoadDelayedDllByFullPath;
}
