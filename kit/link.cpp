/*
 * A left-aligned text button that, when clicked, opens its href through the shell unless an event
 * handler takes the click.
 */
#include "kit/controls.h"

#include <shellapi.h>

#include "kit/attribute_values.h"

namespace SOUI {

SLink::SLink() {
  align_ = DT_LEFT;
  valign_ = DT_VCENTER;
  handCursor_ = true;
}

void SLink::OnLButtonUp(CPoint pt, bool inside) {
  // Cleared before the checks, so the link does not stay pressed when the button is released
  // outside it or while it is disabled.
  ModifyState(0, WndState_PushDown, true);
  if (!inside || IsDisabled(true)) return;
  EventCmd evt(this);
  // A handler that takes the click decides what happens instead of the shell.
  if (FireEvent(evt) || href_.empty()) return;
  ISwndContainer* c = GetContainer();
  ShellExecuteW(c ? c->GetHostHwnd() : nullptr, L"open", href_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

HRESULT SLink::SetAttribute(const SStringW& name, const SStringW& value, bool loading) {
  if (IEquals(name, L"href")) {
    href_ = value;
    return S_OK;
  }
  return SButton::SetAttribute(name, value, loading);
}

}  // namespace SOUI
