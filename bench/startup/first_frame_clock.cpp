/*
 * Times the first visible update of one layered window by patching the executable's own import
 * table, so that its calls pass through wrappers which make the real call and then note the time.
 * WatchFirstFrame has to run before the window is drawn, SetFirstFrameWindow then names the
 * window, and FirstFrameMs stays negative until a matching update succeeds. The globals hold this
 * state without a lock. Calls from other modules go through their own import tables and are not
 * seen.
 */
#include "bench/startup/first_frame_clock.h"

#include <cstring>

namespace nivora {
namespace {

using UpdateFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
using UpdateIndirectFn = BOOL(WINAPI*)(HWND, const UPDATELAYEREDWINDOWINFO*);

UpdateFn g_update = nullptr;
UpdateIndirectFn g_updateIndirect = nullptr;
HWND g_window = nullptr;
double g_firstFrameMs = -1;

// FILETIME counts units of 100 ns, so 1e4 of them make a millisecond: 25,000 units give 2.5.
double Milliseconds(const FILETIME& t) {
  ULARGE_INTEGER v;
  v.LowPart = t.dwLowDateTime;
  v.HighPart = t.dwHighDateTime;
  return static_cast<double>(v.QuadPart) / 1e4;
}

double SinceProcessCreation() {
  FILETIME created, exited, kernel, user, now;
  GetSystemTimePreciseAsFileTime(&now);
  // The -1 leaves g_firstFrameMs negative when it comes from Updated, so a later update can still
  // set it.
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  return Milliseconds(now) - Milliseconds(created);
}

// A frame counts once it is on the screen: the window shown, the update made.
void Updated(HWND hwnd, BOOL ok) {
  if (ok && hwnd == g_window && g_firstFrameMs < 0 && IsWindowVisible(hwnd)) g_firstFrameMs = SinceProcessCreation();
}

BOOL WINAPI WatchedUpdate(HWND hwnd, HDC dst, POINT* at, SIZE* size, HDC src, POINT* from, COLORREF key,
                          BLENDFUNCTION* blend, DWORD flags) {
  // The real call comes first, so the time noted includes the update itself and a failed update is
  // not counted.
  const BOOL ok = g_update(hwnd, dst, at, size, src, from, key, blend, flags);
  Updated(hwnd, ok);
  return ok;
}

BOOL WINAPI WatchedUpdateIndirect(HWND hwnd, const UPDATELAYEREDWINDOWINFO* info) {
  const BOOL ok = g_updateIndirect(hwnd, info);
  Updated(hwnd, ok);
  return ok;
}

// Points the import slot at the replacement; gives the function it held.
void* Redirect(IMAGE_THUNK_DATA* slot, void* replacement) {
  DWORD old = 0;
  // Import slots can lie on a read-only page. If it cannot be made writable the slot stays as it
  // was, and null tells the caller that it is not watched.
  if (!VirtualProtect(&slot->u1.Function, sizeof(slot->u1.Function), PAGE_READWRITE, &old)) return nullptr;
  void* original = reinterpret_cast<void*>(slot->u1.Function);
  slot->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
  VirtualProtect(&slot->u1.Function, sizeof(slot->u1.Function), old, &old);
  return original;
}

}  // namespace

bool WatchFirstFrame() {
  bool watched = false;
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return false;
  for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name != 0; ++imp) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + imp->Name), "user32.dll") != 0) continue;
    // The two tables run in parallel: the loader has put addresses into FirstThunk, so the names
    // are read from OriginalFirstThunk at the same index.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal has no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char* name = reinterpret_cast<const char*>(
          reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
      if (std::strcmp(name, "UpdateLayeredWindow") == 0) {
        g_update = reinterpret_cast<UpdateFn>(Redirect(slots, reinterpret_cast<void*>(&WatchedUpdate)));
        watched = watched || g_update != nullptr;
      } else if (std::strcmp(name, "UpdateLayeredWindowIndirect") == 0) {
        g_updateIndirect =
            reinterpret_cast<UpdateIndirectFn>(Redirect(slots, reinterpret_cast<void*>(&WatchedUpdateIndirect)));
        watched = watched || g_updateIndirect != nullptr;
      }
    }
  }
  return watched;
}

void SetFirstFrameWindow(HWND window) { g_window = window; }

double FirstFrameMs() { return g_firstFrameMs; }

double MsSinceProcessCreation() { return SinceProcessCreation(); }

}  // namespace nivora
