// The window kit set up the way the installer sets it up (GDI renderer, GDI+ decoder,
// the UI definition with its tables), over the files of ui/res instead of the
// executable's resources, and a host built from a layout and drawn.
#ifndef NIVORA_TESTS_FUZZ_KIT_OVER_UI_FILES_H
#define NIVORA_TESTS_FUZZ_KIT_OVER_UI_FILES_H

#include "kit/souistd.h"
#include "support/kit_start.h"
#include "ui_file_provider.h"

namespace nivora {
namespace fuzz {

class KitOverUiFiles {
 public:
  KitOverUiFiles();
  KitOverUiFiles(const KitOverUiFiles&) = delete;
  KitOverUiFiles& operator=(const KitOverUiFiles&) = delete;

  // False when the UI definition did not load.
  bool Ready() const { return ready_; }
  UiFileProvider& Provider() { return *provider_; }

 private:
  testenv::KitStart kit_;
  UiFileProvider* provider_ = nullptr;  // owned by the application
  bool ready_ = false;
};

enum class HostOutcome { Refused, Created, Drawn };

// Builds the host of a layout ("layout:name"), draws it and destroys it. The window
// stays hidden: showing one costs seconds under Wine without a window manager, and the
// kit draws a hidden host the same way (Create renders it, RenderOffscreen again).
HostOutcome BuildAndDraw(const wchar_t* layout);

}  // namespace fuzz
}  // namespace nivora

#endif
