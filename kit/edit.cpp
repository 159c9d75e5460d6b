/*
 * Paints a text field in layers, background colour first, then the skin for the current state,
 * then the text, each over the last.
 */
#include "kit/attribute_values.h"
#include "kit/controls.h"

namespace SOUI {
namespace {

const int kTextInset = 3;  // pixels between the frame and the text

}  // namespace

SEdit::SEdit() {
  align_ = DT_LEFT;
  valign_ = DT_VCENTER;
}

HRESULT SEdit::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  // Accepted with success so that a layout carrying this attribute loads; the value is not kept.
  if (IEquals(name, L"readOnly")) return S_OK;
  return SWindow::SetAttribute(name, value, loading);
}

void SEdit::OnPaint(IRenderTarget* rt) {
  CRect client = GetClientRect();
  if (colorBkgnd_ != CR_INVALID) rt->FillSolidRect(client, colorBkgnd_);
  if (skin_) skin_->Draw(rt, client, static_cast<DWORD>(SkinStateIndex(skin_)), alpha_);
  CRect rcText = client;
  // Only the sides shrink, so the text still centres on the full height.
  rcText.DeflateRect(kTextInset, 0, kTextInset, 0);
  if (!text_.empty()) rt->DrawText(text_, rcText, font_, GetTextColor(), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace SOUI
