#include "ui_kit_session.h"

#include "common/files.h"
#include "support/test_env.h"
#include "ui/named_id_table.h"
#include "ui/skin_new_scrollbar.h"

namespace uitest {

using namespace SOUI;

UiKitSession::UiKitSession() {
  render_.Attach(new SRenderFactory_GDI());
  CreateImgDecoderFactory(L"imgdecoder-gdip", &decoder_);
  render_->SetImgDecoderFactory(decoder_);
  HINSTANCE self = GetModuleHandleW(nullptr);
  app_ = std::make_unique<SApplication>(render_, self, L"SOUIHOST", SObjectDefaultRegister());
  app_->RegisterObjectFactory(TplSObjectFactory<SSkinNewScrollbar>(), false);
  resources_.Attach(new SResProviderPE());
  bool initialised = resources_->Init(self);
  app_->InitXmlNamedID(nivora::kNamedIds, nivora::kNamedIdCount, false);
  ready_ = initialised && decoder_ && app_->AddResProvider(resources_, L"uidef:xml_init");
}

UiKitSession::~UiKitSession() { app_.reset(); }

static void StopAnimations(SWindow* window) {
  if (window->IsClass(SAnimateImgWnd::GetClassName())) static_cast<SAnimateImgWnd*>(window)->Stop();
  for (int i = 0; i < window->GetChildrenCount(); ++i) StopAnimations(window->GetChild(i));
}

bool CreateStillHost(SHostWnd& host) {
  if (!host.Create(nullptr)) return false;
  StopAnimations(host.GetRoot());
  return true;
}

void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::wstring ArtifactFolder() {
  std::wstring folder = testenv::UnixToWindowsPath(testenv::Var(L"NIVORA_BINARY_DIR"));
  folder = folder.empty() ? testenv::ScratchFolder() : folder + L"\\test-artifacts\\ui_res";
  nivora::CreateFolderTree(folder);
  return folder;
}

}  // namespace uitest
