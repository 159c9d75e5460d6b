#include "kit/host_dialog.h"

namespace SOUI {

SHostDialog::SHostDialog(LPCWSTR layoutRef) : SHostWnd(layoutRef) {}

INT_PTR SHostDialog::DoModal(HWND owner) {
  if (running_) return -1;
  if (!m_hWnd && !Create(owner)) return -1;
  endRequested_ = false;
  code_ = IDCANCEL;
  SendMessage(WM_INITDIALOG, 0, 0);
  CenterWindow(owner);
  ShowWindow(SW_SHOWNORMAL);
  bool ownerDisabled = owner && ::IsWindow(owner) && ::IsWindowEnabled(owner);
  if (ownerDisabled) ::EnableWindow(owner, FALSE);
  running_ = true;
  MSG msg;
  while (!endRequested_ && m_hWnd) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // The application is quitting: leave, and let the outer loop see the quit too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  running_ = false;
  // The owner comes back before this window goes, so activation returns to it.
  if (ownerDisabled && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
  if (owner && ::IsWindow(owner) && m_hWnd && GetActiveWindow() == m_hWnd) SetActiveWindow(owner);
  if (m_hWnd) DestroyWindow();
  return code_;
}

void SHostDialog::EndDialog(INT_PTR code) {
  code_ = code;
  endRequested_ = true;
  // Wakes the modal loop when the call comes from outside a message it dispatched.
  if (m_hWnd) PostMessage(WM_NULL);
}

bool SHostDialog::_HandleDefaultEvent(EventArgs* evt) {
  if (evt->GetID() != EventCmd::EventID) return false;
  if (evt->idFrom == IDOK || evt->idFrom == IDCANCEL) {
    EndDialog(evt->idFrom);
    return true;
  }
  return false;
}

void SHostDialog::OnKitClose() { EndDialog(IDCANCEL); }

}  // namespace SOUI
