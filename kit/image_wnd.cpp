/*
 * Shows one picture stretched over the client area, taking a bitmap given to SetImage before the
 * skin, both when measuring and when painting.
 */
#include "kit/attribute_values.h"
#include "kit/controls.h"

namespace SOUI {

void SImageWnd::SetImage(IBitmap* image, FilterLevel filter) {
  image_ = image;
  filter_ = filter;
  Invalidate();
}

HRESULT SImageWnd::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  if (IEquals(name, L"iconIndex") || IEquals(name, L"skinIndex")) {
    skinIndex_ = ParseInt(value);
    // During loading only the index is stored; a later change also asks for a repaint.
    if (!loading) Invalidate();
    return S_OK;
  }
  return SWindow::SetAttribute(name, value, loading);
}

CSize SImageWnd::GetDesiredSize(int widthLimit) {
  if (image_) return image_->Size();
  return skin_ ? skin_->GetSkinSize() : CSize();
}

void SImageWnd::OnPaint(IRenderTarget* rt) {
  CRect client = GetClientRect();
  // Filled first, so that the picture blends over it.
  if (colorBkgnd_ != CR_INVALID) rt->FillSolidRect(client, colorBkgnd_);
  if (image_) {
    // The whole bitmap fills the client area without keeping proportions: 16x16 in 32x16 doubles
    // only the width.
    rt->DrawBitmapEx(client, image_, CRect(0, 0, image_->Width(), image_->Height()), EM_STRETCH, alpha_, filter_);
  } else if (skin_) {
    skin_->Draw(rt, client, static_cast<DWORD>(skinIndex_), alpha_);
  }
}

}  // namespace SOUI
