// What a translucent host window shows, kept between frames (kit-internal): a DIB section in a
// memory DC, made again only when the size changes. A frame copies in the pixels that changed
// and hands UpdateLayeredWindow that rectangle alone. Under Wine a new DIB per frame and a
// whole-window update each cost more than drawing the frame. A frame that changes only
// pixels may be handed to the window by a thread of its own (PresentLater).
#ifndef NIVORA_KIT_LAYERED_SURFACE_H
#define NIVORA_KIT_LAYERED_SURFACE_H

#include <windows.h>

#include <cstdint>

#include "kit/present_thread.h"
#include "kit/types.h"

namespace SOUI {

class SLayeredSurface {
 public:
  SLayeredSurface() = default;
  ~SLayeredSurface();
  SLayeredSurface(const SLayeredSurface&) = delete;
  SLayeredSurface& operator=(const SLayeredSurface&) = delete;

  // Shows the picture (premultiplied 0xAARRGGBB, rows top-down) on the layered window;
  // false when it could not, or while the present thread is Busy (the DIB is its own then:
  // present again once its message came). All of it goes again after the window was moved,
  // shown or hidden: Wine may give the window a new, empty surface then.
  bool Present(HWND hwnd, const uint32_t* pixels, int width, int height);

  enum class Outcome { kShown, kHanded, kBusy, kFailed };
  // As Present, but when the window keeps its place, size and visibility the update runs on
  // the present thread (kHanded), which posts `doneMessage` to the window when it is done
  // (wParam TRUE when shown; pass it to LaterDone). kBusy: the thread still shows an earlier
  // frame and nothing was taken; call again once its message came.
  Outcome PresentLater(HWND hwnd, const uint32_t* pixels, int width, int height, UINT doneMessage);
  // The present thread's message arrived: after a failure the next frame goes whole.
  void LaterDone(bool shown);
  // Whether the present thread still shows a frame: nothing may move or resize the window
  // then (under Wine its update puts back the place it read), and no frame may be taken.
  bool Busy() const { return presenter_.Busy(); }

  // What the last Present changed, in window coordinates (empty: nothing changed), and how
  // many times the DIB was made.
  const CRect& LastChange() const { return lastChange_; }
  int Builds() const { return builds_; }
  // Whether the window has shown a frame since it became visible.
  bool ShownVisible() const { return shownOnce_ && shownVisible_; }

 private:
  bool Prepare(int width, int height);
  void Release();
  CRect CopyChanges(const uint32_t* pixels);
  // Whether the window moved, was resized, shown or hidden since the last update, or never
  // showed one: then all of it goes, with its place and size.
  bool NeedsWholeUpdate(const RECT& windowRect, bool visible) const;
  bool UpdateHere(HWND hwnd, const RECT& windowRect, bool visible);

  HDC dc_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool shownOnce_ = false;
  CRect shownAt_;  // the window's rectangle and visibility at the last update
  bool shownVisible_ = false;
  CRect lastChange_;
  int builds_ = 0;
  SPresentThread presenter_;  // last: it ends before the DIB goes
};

}  // namespace SOUI

#endif
