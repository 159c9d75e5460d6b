/*
 * Follows a press through the pushed-down state, which a release or lost capture clears again.
 */
#include "kit/controls.h"
#include "kit/text_gdip.h"

namespace SOUI {

SButton::SButton() {
  align_ = DT_CENTER;
  valign_ = DT_VCENTER;
}

void SButton::OnMouseEnter() {}

void SButton::OnMouseLeave() {}

void SButton::OnLButtonDown(CPoint pt) { ModifyState(WndState_PushDown, 0, true); }

void SButton::OnLButtonUp(CPoint pt, bool inside) {
  ModifyState(0, WndState_PushDown, true);
  // A release outside, or on a disabled button, ends the press without a command.
  if (inside && !IsDisabled(true)) FireCommand();
}

void SButton::OnCaptureLost() { ModifyState(0, WndState_PushDown, true); }

CSize SButton::GetDesiredSize(int widthLimit) {
  if (skin_) return skin_->GetSkinSize();
  return SWindow::GetDesiredSize(widthLimit);
}

}  // namespace SOUI
