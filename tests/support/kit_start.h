// The window kit started as the installer starts it (GDI renderer with the GDI+ image
// decoder, the application object), over resources of the test's choosing.
#ifndef NIVORA_TESTS_SUPPORT_KIT_START_H
#define NIVORA_TESTS_SUPPORT_KIT_START_H

#include <memory>

#include "kit/souistd.h"

namespace testenv {

class KitStart {
 public:
  // hostClass: the window class of the kit's host windows.
  explicit KitStart(const wchar_t* hostClass);
  // The application goes first, then the renderer and the decoder.
  ~KitStart();
  KitStart(const KitStart&) = delete;
  KitStart& operator=(const KitStart&) = delete;

  SOUI::SApplication& App() { return *app_; }
  // Adds the resources and loads the UI definition they carry; false when it does not load.
  bool UseResources(SOUI::IResProvider* resources);

 private:
  SOUI::SAutoRefPtr<SOUI::IRenderFactory> render_;
  SOUI::SAutoRefPtr<SOUI::IImgDecoderFactory> decoder_;
  std::unique_ptr<SOUI::SApplication> app_;
};

}  // namespace testenv

#endif
