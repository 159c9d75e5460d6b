/* A DLL planted beside installer.exe under the name of a DLL it uses. If the loader
 * ever runs it, it leaves "<its path>.ran" and ends the process with code 77. It
 * imports kernel32 only and needs no C runtime, so that it can stand in for any DLL
 * but kernel32 itself. Every export (listed by the .def file made for each name) is
 * the same harmless stub. */
#include <windows.h>

BOOL WINAPI PlantedMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t path[MAX_PATH + 8];
  DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    lstrcatW(path, L".ran");
    HANDLE marker = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  }
  TerminateProcess(GetCurrentProcess(), 77);
  return TRUE;
}

int PlantedStub(void) { return 0; }
