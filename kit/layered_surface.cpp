/*
 * Keeps the last picture of a layered window in a 32-bit DIB and shows new frames from it. Each
 * frame is compared with the DIB, the pixels that differ are copied in, and their bounding
 * rectangle limits the window update. The update runs on the calling thread or is handed to the
 * presenter, which reads the same DIB; both ways in therefore refuse a frame while the presenter
 * is busy. The outcome of a handed frame has to come back through LaterDone.
 */
#include "kit/layered_surface.h"

#include <cstring>

#include "kit/gdi_handles.h"

namespace SOUI {

SLayeredSurface::~SLayeredSurface() {
  presenter_.Stop();  // its update in hand reads the DIB
  Release();
}

// Only while the present thread is not Busy.
void SLayeredSurface::Release() {
  // A bitmap can't be deleted while it is selected into a DC, so the DC's first bitmap goes back
  // before the deletes.
  if (dc_ && previous_) SelectObject(dc_, previous_);
  if (dib_) DeleteObject(dib_);
  if (dc_) DeleteDC(dc_);
  dc_ = nullptr;
  dib_ = nullptr;
  previous_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
  shownOnce_ = false;
}

// Only while the present thread is not Busy.
bool SLayeredSurface::Prepare(int width, int height) {
  // At an unchanged size the DIB stays, because its pixels are what CopyChanges compares the next
  // frame with.
  if (dib_ && width == width_ && height == height_) return true;
  Release();
  ScreenDc screen;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top-down, as the kit draws
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dc_ = CreateCompatibleDC(screen.Get());
  dib_ = CreateDIBSection(screen.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dc_ || !dib_ || !bits) {
    Release();
    return false;
  }
  previous_ = SelectObject(dc_, dib_);
  bits_ = static_cast<uint32_t*>(bits);
  width_ = width;
  height_ = height;
  ++builds_;
  return true;
}

// Returns one rectangle around all changed rows, empty when nothing differs. If pixels 10 to 19 of
// row 3 and 5 to 12 of row 7 change, it is (5, 3, 20, 8).
CRect SLayeredSurface::CopyChanges(const uint32_t* pixels) {
  CRect changed;
  bool any = false;
  const size_t rowBytes = static_cast<size_t>(width_) * sizeof(uint32_t);
  for (int y = 0; y < height_; ++y) {
    const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(width_);
    uint32_t* shown = bits_ + offset;
    const uint32_t* wanted = pixels + offset;
    if (std::memcmp(shown, wanted, rowBytes) == 0) continue;
    // Neither scan needs a bound: memcmp found a difference in this row, so both stop at a
    // differing pixel.
    int first = 0;
    while (shown[first] == wanted[first]) ++first;
    int last = width_ - 1;
    while (shown[last] == wanted[last]) --last;
    std::memcpy(shown + first, wanted + first, static_cast<size_t>(last - first + 1) * sizeof(uint32_t));
    if (!any) {
      changed = CRect(first, y, last + 1, y + 1);
      any = true;
    } else {
      if (first < changed.left) changed.left = first;
      if (last + 1 > changed.right) changed.right = last + 1;
      changed.bottom = y + 1;
    }
  }
  return changed;
}

bool SLayeredSurface::NeedsWholeUpdate(const RECT& windowRect, bool visible) const {
  return !shownOnce_ || CRect(windowRect) != shownAt_ || visible != shownVisible_;
}

bool SLayeredSurface::Present(HWND hwnd, const uint32_t* pixels, int width, int height) {
  if (presenter_.Busy()) return false;
  if (!hwnd || !pixels || width <= 0 || height <= 0 || !Prepare(width, height)) return false;
  RECT wr{};
  ::GetWindowRect(hwnd, &wr);
  const bool visible = ::IsWindowVisible(hwnd) != FALSE;
  lastChange_ = CopyChanges(pixels);
  if (NeedsWholeUpdate(wr, visible)) lastChange_ = CRect(0, 0, width_, height_);
  if (lastChange_.IsRectEmpty()) return true;  // the window already shows this picture
  return UpdateHere(hwnd, wr, visible);
}

SLayeredSurface::Outcome SLayeredSurface::PresentLater(HWND hwnd, const uint32_t* pixels, int width, int height,
                                                       UINT doneMessage) {
  if (presenter_.Busy()) return Outcome::kBusy;
  if (!hwnd || !pixels || width <= 0 || height <= 0 || !Prepare(width, height)) return Outcome::kFailed;
  RECT wr{};
  ::GetWindowRect(hwnd, &wr);
  const bool visible = ::IsWindowVisible(hwnd) != FALSE;
  // Also true after Prepare rebuilt the DIB, since Release clears shownOnce_. Such a frame is
  // shown on this thread, before the call returns.
  if (NeedsWholeUpdate(wr, visible)) {
    return Present(hwnd, pixels, width, height) ? Outcome::kShown : Outcome::kFailed;
  }
  lastChange_ = CopyChanges(pixels);
  if (lastChange_.IsRectEmpty()) return Outcome::kShown;
  SPresentRequest request;
  request.hwnd = hwnd;
  request.source = dc_;
  request.dirty = lastChange_;
  request.doneMessage = doneMessage;
  if (presenter_.Start(request)) return Outcome::kHanded;
  // The DIB already holds the new pixels, so going through Present would find no change and show
  // nothing.
  return UpdateHere(hwnd, wr, visible) ? Outcome::kShown : Outcome::kFailed;
}

// The DIB was filled before the frame was handed over, so after a failure a comparison would miss
// those pixels; clearing shownOnce_ makes the next frame update the whole window.
void SLayeredSurface::LaterDone(bool shown) {
  if (!shown) shownOnce_ = false;
}

bool SLayeredSurface::UpdateHere(HWND hwnd, const RECT& windowRect, bool visible) {
  ScreenDc screen;
  POINT dst{windowRect.left, windowRect.top}, src{0, 0};
  SIZE size{width_, height_};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UPDATELAYEREDWINDOWINFO info{};
  info.cbSize = sizeof(info);
  info.hdcDst = screen.Get();
  info.pptDst = &dst;
  info.psize = &size;
  info.hdcSrc = dc_;
  info.pptSrc = &src;
  info.pblend = &blend;
  info.dwFlags = ULW_ALPHA;
  info.prcDirty = &lastChange_;
  bool shown = UpdateLayeredWindowIndirect(hwnd, &info) != FALSE;
  if (!shown) {
    // The fallback takes no dirty rectangle and updates everything, which lastChange_ then
    // reports.
    shown = UpdateLayeredWindow(hwnd, screen.Get(), &dst, &size, dc_, &src, 0, &blend, ULW_ALPHA) != FALSE;
    lastChange_ = CRect(0, 0, width_, height_);
  }
  shownOnce_ = shown;  // after a failure the next frame updates everything again
  shownAt_ = windowRect;
  shownVisible_ = visible;
  return shown;
}

}  // namespace SOUI
