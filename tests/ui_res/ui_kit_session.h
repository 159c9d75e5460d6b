// The window kit set up as the installer sets it up: GDI renderer with the GDI+ decoder, the
// newScrollbar skin class, this program's own resources (which carry the UI resources), the
// named-ID table and the UI definition.
#ifndef NIVORA_TESTS_UI_RES_UI_KIT_SESSION_H
#define NIVORA_TESTS_UI_RES_UI_KIT_SESSION_H

#include <memory>
#include <string>

#include "kit/souistd.h"

namespace uitest {

class UiKitSession {
 public:
  UiKitSession();
  ~UiKitSession();
  UiKitSession(const UiKitSession&) = delete;
  UiKitSession& operator=(const UiKitSession&) = delete;

  bool Ready() const { return ready_; }

 private:
  SOUI::SAutoRefPtr<SOUI::IRenderFactory> render_;
  SOUI::SAutoRefPtr<SOUI::IImgDecoderFactory> decoder_;
  SOUI::SAutoRefPtr<SOUI::IResProvider> resources_;
  std::unique_ptr<SOUI::SApplication> app_;
  bool ready_ = false;
};

// Creates the host window (not shown) and stops its animations, so that pumping messages
// does not redraw the window at every frame. False when the window cannot be created.
bool CreateStillHost(SOUI::SHostWnd& host);

// Processes the thread's pending messages (timers of animations and tab slides included).
void PumpMessages();

// Folder for pictures a person looks at after the run: <build>\test-artifacts\ui_res.
std::wstring ArtifactFolder();

}  // namespace uitest

#endif
