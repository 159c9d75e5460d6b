// The window kit as the installer sets it up: GDI renderer with the image decoder the
// decoder name asks for, the application object, the newScrollbar skin class, the kit's
// optional system resources and the executable's own UI resources with the named IDs.
#ifndef NIVORA_UI_WIZARD_KIT_H
#define NIVORA_UI_WIZARD_KIT_H

#include <windows.h>

#include <memory>
#include <string>

#include "kit/souistd.h"

namespace nivora {

class WizardKit {
 public:
  // instance: the module whose resources hold the layouts, skins and images.
  explicit WizardKit(HINSTANCE instance);
  // Deletes the application first, then lets go of the resource provider, the renderer
  // and the decoder.
  ~WizardKit();
  WizardKit(const WizardKit&) = delete;
  WizardKit& operator=(const WizardKit&) = delete;

  SOUI::SApplication& App() { return *app_; }
  // The UI definition loaded (false: the wizard would show nothing useful).
  bool Ready() const { return ready_; }

 private:
  std::unique_ptr<std::wstring> decoderName_;
  SOUI::SAutoRefPtr<SOUI::IRenderFactory> render_;
  SOUI::SAutoRefPtr<SOUI::IImgDecoderFactory> decoder_;
  SOUI::SAutoRefPtr<SOUI::IResProvider> resources_;
  std::unique_ptr<SOUI::SApplication> app_;
  bool ready_ = false;
};

}  // namespace nivora

#endif
