#include "kit/application.h"

#include <algorithm>
#include <cstdio>

#include "kit/attribute_values.h"
#include "kit/host_wnd.h"

namespace SOUI {
namespace {

SApplication* g_application = nullptr;

// InitXmlNamedID sorts with this order and Str2ID searches with it; the two must stay the same for
// the binary search to work.
bool NameLess(const SNamedValue& a, const SNamedValue& b) { return wcscmp(a.strName, b.strName) < 0; }

SStringW ColorText(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c),
                GetAValue(c));
  return WideFromUtf8(text);
}

bool IsTag(pugi::xml_node node, const wchar_t* tag) { return IEquals(WideFromUtf8(node.name()), tag); }

}  // namespace

SApplication::SApplication(IRenderFactory* renderFactory, HINSTANCE instance, LPCWSTR hostClassName,
                           const ISystemObjectRegister& sysRegister)
    : renderFactory_(renderFactory), instance_(instance), hostClassName_(hostClassName ? hostClassName : L"SOUIHOST") {
  if (renderFactory_) renderFactory_->AddRef();
  g_application = this;
  sysRegister.RegisterWindows(factories_);
  sysRegister.RegisterSkins(factories_);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = SHostWnd::WindowProc;
  wc.hInstance = instance_;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = hostClassName_.c_str();
  hostClass_ = RegisterClassExW(&wc);
}

SApplication::~SApplication() {
  // Skins and providers are let go while the renderer is still referenced; the renderer's own
  // reference is dropped afterwards.
  skins_.clear();
  systemSkins_.clear();
  providers_.clear();
  if (hostClass_) UnregisterClassW(hostClassName_.c_str(), instance_);
  if (renderFactory_) renderFactory_->Release();
  if (g_application == this) g_application = nullptr;
}

SApplication* SApplication::getSingletonPtr() { return g_application; }

SApplication& SApplication::getSingleton() { return *g_application; }

SObject* SApplication::CreateObject(const SStringW& className, int classType) const {
  return factories_.CreateObject(className.c_str(), classType);
}

void SApplication::LoadSystemNamedResource(IResProvider* provider) {
  if (!provider) return;
  std::vector<BYTE> bytes;
  if (!provider->GetRawBuffer(L"values", L"skin", bytes)) return;
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes.data(), bytes.size())) return;
  // The system skins' pictures come from the same module.
  providers_.insert(providers_.begin(), provider);
  LoadSkinTable(doc.document_element(), true);
  // The provider was at the front only while the skins loaded, so the list ends as it began and
  // keeps no reference to it.
  providers_.erase(providers_.begin());
}

bool SApplication::AddResProvider(IResProvider* provider, LPCWSTR uidef) {
  if (!provider) return false;
  // Registered before the definition loads, since LoadUiDef finds its documents through the
  // providers. The provider stays registered even if that load fails.
  providers_.insert(providers_.begin(), provider);
  return !uidef || !*uidef || LoadUiDef(uidef);
}

bool SApplication::HasResource(const SStringW& ref) const {
  SStringW type, name;
  if (!SplitResRef(ref, type, name)) return false;
  for (const auto& p : providers_) {
    if (p->HasResource(type.c_str(), name.c_str())) return true;
  }
  return false;
}

bool SApplication::LoadRawBuffer(const SStringW& ref, std::vector<BYTE>& out) const {
  out.clear();
  SStringW type, name;
  if (!SplitResRef(ref, type, name)) return false;
  for (const auto& p : providers_) {
    if (p->GetRawBuffer(type.c_str(), name.c_str(), out)) return true;
  }
  return false;
}

bool SApplication::LoadXmlDocument(pugi::xml_document& doc, const SStringW& ref) const {
  std::vector<BYTE> bytes;
  if (!LoadRawBuffer(ref, bytes)) return false;
  return static_cast<bool>(doc.load_buffer(bytes.data(), bytes.size()));
}

IBitmap* SApplication::LoadImage2(const SStringW& ref) const {
  std::vector<BYTE> bytes;
  if (!renderFactory_ || !LoadRawBuffer(ref, bytes)) return nullptr;
  IBitmap* bitmap = nullptr;
  if (!renderFactory_->CreateBitmap(&bitmap) || !bitmap) return nullptr;
  // A failed decode gives back the reference that CreateBitmap handed out, so the caller gets
  // either a usable bitmap or null.
  if (FAILED(bitmap->LoadFromMemory(bytes.data(), bytes.size()))) {
    bitmap->Release();
    return nullptr;
  }
  return bitmap;
}

HICON SApplication::LoadIconRef(const SStringW& ref) const {
  SStringW name, size;
  if (!SplitResRef(ref, name, size)) return nullptr;
  for (const auto& p : providers_) {
    if (HICON icon = p->LoadIcon(name.c_str(), ParseInt(size, 32))) return icon;
  }
  return nullptr;
}

// A skin of the UI definition hides a system skin of the same name.
ISkinObj* SApplication::GetSkin(const SStringW& name) const {
  auto it = skins_.find(name);
  if (it != skins_.end()) return it->second;
  auto sys = systemSkins_.find(name);
  return sys != systemSkins_.end() ? sys->second.Get() : nullptr;
}

int SApplication::LoadSkinTable(pugi::xml_node table, bool system) {
  int count = 0;
  for (pugi::xml_node el : table.children()) {
    if (el.type() != pugi::node_element) continue;
    SStringW tag = WideFromUtf8(el.name());
    SObject* obj = CreateObject(tag, Skin);
    ISkinObj* skin = dynamic_cast<ISkinObj*>(obj);
    // Covers both an unknown tag, where obj is null and delete does nothing, and an object that is
    // no skin.
    if (!skin) {
      delete obj;
      OutputDebugStringW((L"kit: unknown skin class <" + tag + L">\n").c_str());
      continue;
    }
    // Runs before GetName is read for the map key. A later skin of the same name takes the place
    // of the earlier one.
    skin->InitFromXml(el);
    (system ? systemSkins_ : skins_)[skin->GetName()].Attach(skin);
    ++count;
  }
  return count;
}

SStringW SApplication::GetString(const SStringW& name) const {
  auto it = strings_.find(name);
  return it != strings_.end() ? it->second : SStringW();
}

bool SApplication::GetColor(const SStringW& name, COLORREF& out) const {
  auto it = colors_.find(name);
  if (it == colors_.end()) return false;
  out = it->second;
  return true;
}

// Returns the first class element with that name, so an earlier definition wins, whereas strings
// and colours are overwritten by later ones.
pugi::xml_node SApplication::GetStyle(const SStringW& className) const {
  std::string name = Utf8FromWide(className);
  return styles_.find_child_by_attribute("class", "name", name.c_str());
}

SStringW SApplication::ResolveValue(const SStringW& value) const {
  static const SStringW kString = L"@string/", kColor = L"@color/";
  if (value.compare(0, kString.size(), kString) == 0) {
    auto it = strings_.find(value.substr(kString.size()));
    // An unknown name yields the reference text itself, not an empty string.
    return it != strings_.end() ? it->second : value;
  }
  if (value.compare(0, kColor.size(), kColor) == 0) {
    auto it = colors_.find(value.substr(kColor.size()));
    return it != colors_.end() ? ColorText(it->second) : value;
  }
  return value;
}

// With sorted true the table is taken as it stands and must already be in wcscmp order. A negative
// count gives an empty table.
void SApplication::InitXmlNamedID(const SNamedValue* entries, int count, bool sorted) {
  namedIds_.assign(entries, entries + (count > 0 ? count : 0));
  if (!sorted) std::sort(namedIds_.begin(), namedIds_.end(), NameLess);
}

int SApplication::Str2ID(const SStringW& name) const {
  if (name.empty()) return 0;
  const SNamedValue key{name.c_str(), 0};
  auto it = std::lower_bound(namedIds_.begin(), namedIds_.end(), key, NameLess);
  return it != namedIds_.end() && name == it->strName ? it->value : 0;
}

int SApplication::Run(HWND mainWnd) {
  MSG msg{};
  // GetMessageW returns 0 for WM_QUIT and -1 on an error, and both end the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

bool SApplication::LoadUiDef(const SStringW& uidef) {
  pugi::xml_document doc;
  if (!LoadXmlDocument(doc, uidef)) return false;
  for (pugi::xml_node el : doc.document_element().children()) {
    if (el.type() != pugi::node_element) continue;
    pugi::xml_document table;
    pugi::xml_node content = el;
    // A table may stand inline or in a separate document named by src. If that document cannot be
    // loaded, its table is skipped and the others still load.
    if (const char* src = el.attribute("src").value(); *src) {
      if (!LoadXmlDocument(table, WideFromUtf8(src))) continue;
      content = table.document_element();
    }
    if (IsTag(el, L"font")) {
      defaultFont_.face = WideFromUtf8(el.attribute("face").as_string("宋体"));
      defaultFont_.size = el.attribute("size").as_int(15);
    } else if (IsTag(el, L"string")) {
      LoadTableStrings(content);
    } else if (IsTag(el, L"color")) {
      LoadTableColors(content);
    } else if (IsTag(el, L"skin")) {
      LoadSkinTable(content);
    } else if (IsTag(el, L"style")) {
      // The elements are copied because the parsed documents are destroyed when this function
      // returns.
      for (pugi::xml_node cls : content.children("class")) styles_.append_copy(cls);
    }
  }
  return true;
}

void SApplication::LoadTableStrings(pugi::xml_node table) {
  for (pugi::xml_node el : table.children()) {
    if (el.type() == pugi::node_element) strings_[WideFromUtf8(el.name())] = WideFromUtf8(el.attribute("value").value());
  }
}

void SApplication::LoadTableColors(pugi::xml_node table) {
  for (pugi::xml_node el : table.children()) {
    COLORREF c;
    // A colour that does not parse adds no entry, so an earlier value of that name remains.
    if (el.type() == pugi::node_element && ParseColor(WideFromUtf8(el.attribute("value").value()), c)) {
      colors_[WideFromUtf8(el.name())] = c;
    }
  }
}

}  // namespace SOUI
