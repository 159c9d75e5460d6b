// The peer of the first-frame benchmark: the least a program can do to show a translucent
// window with a picture. GDI+ decodes one PNG from the executable's resources (the
// installer's window background), draws it into a 32-bit bitmap of the window's size, and a
// layered window shows it. Prints first_frame_ms as first_frame_bench does.
#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include "bench/startup/first_frame_clock.h"

namespace {

constexpr int kWidth = 340;
constexpr int kHeight = 420;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

IStream* PictureStream(HINSTANCE instance) {
  HRSRC found = FindResourceW(instance, L"PICTURE", L"PNG");
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return nullptr;
  return SHCreateMemStream(static_cast<const BYTE*>(bytes), SizeofResource(instance, found));
}

int ShowPicture(HINSTANCE instance) {
  IStream* stream = PictureStream(instance);
  if (!stream) return 1;
  Gdiplus::Bitmap* picture = new Gdiplus::Bitmap(stream);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  {
    Gdiplus::Graphics graphics(memory);
    graphics.DrawImage(picture, 0, 0, kWidth, kHeight);
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"FirstFramePeer";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW, wc.lpszClassName, L"peer", WS_POPUP, 100, 100, kWidth,
                              kHeight, nullptr, nullptr, instance, nullptr);
  nivora::SetFirstFrameWindow(hwnd);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  POINT dst{100, 100}, src{0, 0};
  SIZE size{kWidth, kHeight};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(hwnd, screen, &dst, &size, memory, &src, 0, &blend, ULW_ALPHA);
  const double ms = nivora::FirstFrameMs();
  DestroyWindow(hwnd);
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  delete picture;
  stream->Release();
  if (ms < 0) return 1;
  std::printf("first_frame_ms=%.1f\n", ms);
  return 0;
}

}  // namespace

int wmain() {
  if (!nivora::WatchFirstFrame()) return 1;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
  const int exitCode = ShowPicture(GetModuleHandleW(nullptr));
  Gdiplus::GdiplusShutdown(token);
  std::fflush(stdout);
  return exitCode;
}
