// Entry point of the Nivora installer.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  // The wizard is started here once the window kit and the engine are in place.
  MessageBoxW(nullptr, L"Nivora安装", L"installer", MB_OK);
  return 0;
}
