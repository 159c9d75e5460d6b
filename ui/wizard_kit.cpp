#include "ui/wizard_kit.h"

#include "ui/named_id_table.h"
#include "ui/skin_new_scrollbar.h"

namespace nivora {

using namespace SOUI;

namespace {

const wchar_t kDecoderName[] = L"imgdecoder-gdip";
const wchar_t kSystemResourceLibrary[] = L"soui-sys-resource.dll";

// The decoder factory the name asks for; the names are tried in the kit's order, and a
// name that matches none gives no factory.
void CreateDecoderFactory(const std::wstring& decoderName, IImgDecoderFactory** factory) {
  const wchar_t* const known[] = {L"imgdecoder-wic", L"imgdecoder-stb", L"imgdecoder-png", L"imgdecoder-gdip"};
  for (const wchar_t* name : known) {
    if (decoderName == name) {
      CreateImgDecoderFactory(name, factory);
      return;
    }
  }
}

// The library's place beside the executable; empty when the path does not fit.
std::wstring SystemResourceLibraryPath() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + kSystemResourceLibrary;
}

// The kit's optional system resources, taken over and let go of at once. Only its
// resources are read, so it is mapped as data: no code of a file planted beside the
// executable runs. The full path: the DLL search no longer looks there.
void LoadSystemResources(SApplication& app) {
  const std::wstring path = SystemResourceLibraryPath();
  if (path.empty()) return;
  HMODULE library = LoadLibraryExW(path.c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (library == nullptr) return;
  SAutoRefPtr<IResProvider> provider;
  provider.Attach(new SResProviderPE());
  provider->Init(library);
  app.LoadSystemNamedResource(provider);
  FreeLibrary(library);
}

}  // namespace

WizardKit::WizardKit(HINSTANCE instance) : decoderName_(std::make_unique<std::wstring>(kDecoderName)) {
  render_.Attach(new SRenderFactory_GDI());
  CreateDecoderFactory(*decoderName_, &decoder_);
  render_->SetImgDecoderFactory(decoder_);
  app_ = std::make_unique<SApplication>(render_, instance, L"SOUIHOST", SObjectDefaultRegister());
  app_->RegisterObjectFactory(TplSObjectFactory<SSkinNewScrollbar>(), false);
  LoadSystemResources(*app_);
  resources_.Attach(new SResProviderPE());
  resources_->Init(instance);
  app_->InitXmlNamedID(kNamedIds, kNamedIdCount, false);
  ready_ = app_->AddResProvider(resources_, L"uidef:xml_init");
}

WizardKit::~WizardKit() {
  app_.reset();
  resources_.Reset();
  render_.Reset();
  decoder_.Reset();
  decoderName_.reset();
}

}  // namespace nivora
