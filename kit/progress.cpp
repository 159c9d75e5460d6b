/*
 * Keeps a progress value within its range and paints background, rail, filled part and percent
 * text in that order. The range and value attributes go through the same setters as code does, so
 * each is clamped against the limits in force when it arrives.
 */
#include "kit/attribute_values.h"
#include "kit/controls.h"

namespace SOUI {

void SProgress::SetValue(int value) {
  if (value < min_) value = min_;
  if (value > max_) value = max_;
  if (value == value_) return;
  value_ = value;
  Invalidate();
}

void SProgress::SetRange(int minValue, int maxValue) {
  // SetRange(50, 20) becomes 50 to 50, an empty range for which OnPaint draws neither fill nor
  // text.
  if (maxValue < minValue) maxValue = minValue;
  min_ = minValue;
  max_ = maxValue;
  // Clamps the old value to the new limits. An unchanged value returns early there, yet its share
  // of the range may differ, hence the Invalidate below.
  SetValue(value_);
  Invalidate();
}

void SProgress::GetRange(int* minValue, int* maxValue) const {
  if (minValue) *minValue = min_;
  if (maxValue) *maxValue = max_;
}

HRESULT SProgress::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  if (IEquals(name, L"railSkin") || IEquals(name, L"bkgndSkin")) {
    rail_ = LookupSkin(value);
  } else if (IEquals(name, L"foreSkin") || IEquals(name, L"posSkin")) {
    fore_ = LookupSkin(value);
  } else if (IEquals(name, L"min")) {
    SetRange(ParseInt(value), max_);
  } else if (IEquals(name, L"max")) {
    SetRange(min_, ParseInt(value));
  } else if (IEquals(name, L"value")) {
    SetValue(ParseInt(value));
  } else if (IEquals(name, L"showPercent")) {
    showPercent_ = ParseBool(value);
  } else if (IEquals(name, L"vertical")) {
    vertical_ = ParseBool(value);
  } else {
    return SWindow::SetAttribute(name, value, loading);
  }
  if (!loading) Invalidate();
  return S_OK;
}

void SProgress::OnPaint(IRenderTarget* rt) {
  CRect client = GetClientRect();
  if (colorBkgnd_ != CR_INVALID) rt->FillSolidRect(client, colorBkgnd_);
  if (rail_) rail_->Draw(rt, client, 0, alpha_);
  int range = max_ - min_;
  if (fore_ && range > 0 && value_ > min_) {
    CRect fill = client;
    if (vertical_) {
      // Grows upwards from the bottom: height 200 and value 25 of 0 to 100 give 50 pixels. The
      // product is 64-bit so that it cannot overflow before the division.
      fill.top = client.bottom - static_cast<int>(static_cast<long long>(client.Height()) * (value_ - min_) / range);
    } else {
      fill.right = client.left + static_cast<int>(static_cast<long long>(client.Width()) * (value_ - min_) / range);
    }
    fore_->Draw(rt, fill, 0, alpha_);
  }
  if (showPercent_ && range > 0) {
    SStringW text = WideFromUtf8(std::to_string((value_ - min_) * 100 / range).c_str()) + L"%";
    rt->DrawText(text, client, font_, GetTextColor(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

}  // namespace SOUI
