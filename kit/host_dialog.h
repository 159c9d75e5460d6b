// SHostDialog: a host window run modally.
#ifndef NIVORA_KIT_HOST_DIALOG_H
#define NIVORA_KIT_HOST_DIALOG_H

#include "kit/host_wnd.h"

namespace SOUI {

class SHostDialog : public SHostWnd {
 public:
  explicit SHostDialog(LPCWSTR layoutRef = nullptr);

  // Creates the window owned by owner (may be null), sends WM_INITDIALOG, centres and shows it,
  // disables the owner and dispatches the thread's messages (every window's) until EndDialog;
  // then re-enables and activates the owner, destroys the window if it still exists and returns
  // the code given to EndDialog. -1 when the window cannot be created. A WM_QUIT arriving
  // meanwhile ends the loop and is posted again for the outer loop.
  virtual INT_PTR DoModal(HWND owner = nullptr);
  // Ends the modal loop with code (the window is destroyed by DoModal unless the caller does).
  virtual void EndDialog(INT_PTR code);
  bool IsModalRunning() const { return running_; }

 protected:
  // Command events of controls with ID 1 (IDOK) and 2 (IDCANCEL) end the loop with that code.
  bool _HandleDefaultEvent(EventArgs* evt) override;
  // WM_CLOSE ends the loop with IDCANCEL.
  void OnKitClose() override;

 private:
  bool running_ = false;
  bool endRequested_ = false;
  INT_PTR code_ = 0;
};

}  // namespace SOUI

#endif
