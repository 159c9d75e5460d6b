// GDI+ start-up shared by the renderer, the decoder and screenshots (kit-internal).
#ifndef NIVORA_KIT_GDIPLUS_SESSION_H
#define NIVORA_KIT_GDIPLUS_SESSION_H

#include <windows.h>
#include <objidl.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

namespace SOUI {

// GDI+ runs while at least one session is held; the last one shuts it down after running the
// cleanups (GDI+ objects cached by the kit must go before GdiplusShutdown).
class GdiplusSession {
 public:
  GdiplusSession();
  ~GdiplusSession();
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  bool Ok() const { return ok_; }

  static bool Active();
  // cleanup runs when the last session ends.
  static void AddCleanup(void (*cleanup)());

 private:
  bool ok_;
};

}  // namespace SOUI

#endif
