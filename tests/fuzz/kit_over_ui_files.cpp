/*
 * Starts the kit over a provider of layout files, then builds, draws and destroys one host per
 * call.
 */
#include "kit_over_ui_files.h"

#include "support/message_pump.h"
#include "support/test_env.h"

namespace nivora {
namespace fuzz {

KitOverUiFiles::KitOverUiFiles() : kit_(L"FUZZHOST") {
  provider_ = new UiFileProvider(testenv::SourceFolder() + L"\\ui\\res");
  SOUI::SAutoRefPtr<SOUI::IResProvider> holder;
  // Attach takes over the reference that new created, so the holder releases exactly that one when
  // the constructor ends.
  holder.Attach(provider_);
  ready_ = kit_.UseResources(holder);
}

HostOutcome BuildAndDraw(const wchar_t* layout) {
  SOUI::SHostWnd host(layout);
  if (!host.Create(nullptr)) return HostOutcome::Refused;
  testenv::PumpPending();
  SOUI::SOffscreenImage image;
  const bool drawn = host.RenderOffscreen(image);
  host.DestroyWindow();
  // Handles the messages left by the destruction while host still exists.
  testenv::PumpPending();
  return drawn ? HostOutcome::Drawn : HostOutcome::Created;
}

}  // namespace fuzz
}  // namespace nivora
