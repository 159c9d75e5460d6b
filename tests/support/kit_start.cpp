/*
 * Builds the kit from the bottom up: the renderer, the image decoder it is handed, then the
 * application that takes the renderer and later receives the resources.
 */
#include "support/kit_start.h"

namespace testenv {

KitStart::KitStart(const wchar_t* hostClass) {
  render_.Attach(new SOUI::SRenderFactory_GDI());
  SOUI::CreateImgDecoderFactory(L"imgdecoder-gdip", &decoder_);
  render_->SetImgDecoderFactory(decoder_);
  app_ = std::make_unique<SOUI::SApplication>(render_, GetModuleHandleW(nullptr), hostClass);
}

KitStart::~KitStart() {
  app_.reset();
  render_.Reset();
  decoder_.Reset();
}

bool KitStart::UseResources(SOUI::IResProvider* resources) {
  return app_->AddResProvider(resources, L"uidef:xml_init");
}

}  // namespace testenv
