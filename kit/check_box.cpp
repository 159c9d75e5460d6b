/*
 * Draws a box with its text to the right, and toggles the tick when the button is released inside.
 */
#include "kit/controls.h"
#include "kit/text_gdip.h"

namespace SOUI {
namespace {

const int kTextGap = 4;  // between the box and the text

}  // namespace

SCheckBox::SCheckBox() {
  align_ = DT_LEFT;
  valign_ = DT_VCENTER;
}

void SCheckBox::OnLButtonUp(CPoint pt, bool inside) {
  ModifyState(0, WndState_PushDown, true);
  if (!inside || IsDisabled(true)) return;
  // The tick changes before the command fires, so a command handler sees the new state.
  SetCheck(!IsChecked());
  FireCommand();
}

CSize SCheckBox::GetDesiredSize(int widthLimit) {
  CSize box = skin_ ? skin_->GetSkinSize() : CSize();
  if (text_.empty()) return box;
  CSize text = MeasureTextGdip(text_, font_, -1);
  // A 16 wide box with 40 wide text asks for 16 + 4 + 40 = 60.
  return CSize(box.cx + kTextGap + text.cx, box.cy > text.cy ? box.cy : text.cy);
}

void SCheckBox::OnPaint(IRenderTarget* rt) {
  CRect client = GetClientRect();
  if (colorBkgnd_ != CR_INVALID) rt->FillSolidRect(client, colorBkgnd_);
  CSize box = skin_ ? skin_->GetSkinSize() : CSize();
  if (skin_) {
    CRect rcBox(CPoint(client.left, client.top + (client.Height() - box.cy) / 2), box);
    skin_->Draw(rt, rcBox, static_cast<DWORD>(SkinStateIndex(skin_)), alpha_);
  }
  CRect rcText = client;
  // Without a box there is no gap either, so the text starts at the left edge.
  rcText.left += box.cx + (box.cx ? kTextGap : 0);
  DrawWindowText(rt, rcText);
}

}  // namespace SOUI
