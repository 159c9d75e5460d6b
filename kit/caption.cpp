/*
 * Moves the host window along with the pointer while a drag lasts.
 */
#include "kit/controls.h"

namespace SOUI {

void SCaption::OnLButtonDown(CPoint pt) {
  ISwndContainer* c = GetContainer();
  HWND host = c ? c->GetHostHwnd() : nullptr;
  if (!host) return;
  dragging_ = GetCursorPos(&dragStartScreen_) && ::GetWindowRect(host, &hostStartRect_);
}

// Positions are worked out from the press, not the previous move: a window at 100, pressed at 300
// with the pointer now at 320, goes to 120.
void SCaption::OnMouseMove(CPoint pt) {
  ISwndContainer* c = GetContainer();
  HWND host = c ? c->GetHostHwnd() : nullptr;
  POINT now;
  if (!dragging_ || !host || !GetCursorPos(&now)) return;
  ::SetWindowPos(host, nullptr, hostStartRect_.left + now.x - dragStartScreen_.x,
                 hostStartRect_.top + now.y - dragStartScreen_.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SCaption::OnLButtonUp(CPoint pt, bool inside) { dragging_ = false; }

}  // namespace SOUI
