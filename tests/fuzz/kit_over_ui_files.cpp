#include "kit_over_ui_files.h"

#include "support/test_env.h"

namespace nivora {
namespace fuzz {
namespace {

void DispatchPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

KitOverUiFiles::KitOverUiFiles() {
  render_.Attach(new SOUI::SRenderFactory_GDI());
  SOUI::CreateImgDecoderFactory(L"imgdecoder-gdip", &decoder_);
  render_->SetImgDecoderFactory(decoder_);
  app_ = new SOUI::SApplication(render_, GetModuleHandleW(nullptr), L"FUZZHOST");
  provider_ = new UiFileProvider(testenv::SourceFolder() + L"\\ui\\res");
  SOUI::SAutoRefPtr<SOUI::IResProvider> holder;
  holder.Attach(provider_);
  ready_ = app_->AddResProvider(holder, L"uidef:xml_init");
}

KitOverUiFiles::~KitOverUiFiles() { delete app_; }

HostOutcome BuildAndDraw(const wchar_t* layout) {
  SOUI::SHostWnd host(layout);
  if (!host.Create(nullptr)) return HostOutcome::Refused;
  DispatchPending();
  SOUI::SOffscreenImage image;
  const bool drawn = host.RenderOffscreen(image);
  host.DestroyWindow();
  DispatchPending();
  return drawn ? HostOutcome::Drawn : HostOutcome::Created;
}

}  // namespace fuzz
}  // namespace nivora
