// SApplication: the kit's one application object (renderer, factories, resources, named IDs,
// message loop).
#ifndef NIVORA_KIT_APPLICATION_H
#define NIVORA_KIT_APPLICATION_H

#include <map>
#include <vector>

#include "kit/font.h"
#include "kit/object_factory.h"
#include "kit/render.h"
#include "kit/res_provider.h"
#include "kit/skin.h"

namespace SOUI {

// One entry of the named-ID table: an element name (at most 51 characters) and its ID.
// The name points at text that lives as long as the application (the tables are
// constant), so the table holds no fixed-size copy of every name.
struct SNamedValue {
  const wchar_t* strName;
  int value;
};

// Registers the kit's classes with a factory manager.
class ISystemObjectRegister {
 public:
  virtual ~ISystemObjectRegister() = default;
  virtual void RegisterWindows(SObjectFactoryMgr& mgr) const = 0;
  virtual void RegisterSkins(SObjectFactoryMgr& mgr) const = 0;
};

// The kit's windows (window, caption, img, text, button, imgbtn, check, edit, link, tabctrl,
// page, listview, animateimg, progress, icon) and skins (imglist, imgframe, scrollbar).
class SObjectDefaultRegister : public ISystemObjectRegister {
 public:
  void RegisterWindows(SObjectFactoryMgr& mgr) const override;
  void RegisterSkins(SObjectFactoryMgr& mgr) const override;
};

class SApplication {
 public:
  // Registers the host window class hostClassName with the instance. One application at a time.
  SApplication(IRenderFactory* renderFactory, HINSTANCE instance, LPCWSTR hostClassName = L"SOUIHOST",
               const ISystemObjectRegister& sysRegister = SObjectDefaultRegister());
  ~SApplication();
  SApplication(const SApplication&) = delete;
  SApplication& operator=(const SApplication&) = delete;

  static SApplication* getSingletonPtr();
  static SApplication& getSingleton();

  HINSTANCE GetInstance() const { return instance_; }
  IRenderFactory* GetRenderFactory() const { return renderFactory_; }
  const SStringW& GetHostClassName() const { return hostClassName_; }

  // --- object factories ---
  SObjectFactoryMgr& GetObjectFactoryMgr() { return factories_; }
  // False when a factory of that name and type exists and replace is false (it stays).
  bool RegisterObjectFactory(const SObjectFactory& factory, bool replace = false) {
    return factories_.RegisterFactory(factory, replace);
  }
  template <class T>
  bool RegisterSkinClass(bool replace = false) {
    return RegisterObjectFactory(TplSObjectFactory<T>(), replace);
  }
  template <class T>
  bool RegisterWindowClass(bool replace = false) {
    return RegisterObjectFactory(TplSObjectFactory<T>(), replace);
  }
  SObject* CreateObject(const SStringW& className, int classType) const;

  // --- resources ---
  // Takes the kit's named system resources from the provider now: its "values:skin" table (if
  // any) goes into the system skin pool. The provider and its module may be released afterwards.
  void LoadSystemNamedResource(IResProvider* provider);
  // Adds a provider (the application keeps a reference; later providers are searched first)
  // and loads its UI definition: default font, string, colour and skin tables, style classes.
  bool AddResProvider(IResProvider* provider, LPCWSTR uidef = L"uidef:xml_init");
  bool HasResource(const SStringW& ref) const;
  // Bytes of "type:name" from the first provider that has it.
  bool LoadRawBuffer(const SStringW& ref, std::vector<BYTE>& out) const;
  bool LoadXmlDocument(pugi::xml_document& doc, const SStringW& ref) const;
  // A new bitmap (one reference for the caller) decoded from "type:name", e.g. "png:png_scorll_png";
  // nullptr when the resource is missing or does not decode.
  IBitmap* LoadImage2(const SStringW& ref) const;
  // An icon from "name:size" ("icon_logo:16"); nullptr when missing.
  HICON LoadIconRef(const SStringW& ref) const;

  // --- UI definition ---
  const SFontDesc& GetDefaultFont() const { return defaultFont_; }
  void SetDefaultFont(const SFontDesc& font) { defaultFont_ = font; }
  // Skins: the UI definition's table, then the system pool. Not owned by the caller.
  ISkinObj* GetSkin(const SStringW& name) const;
  // Creates the skins of a <skin> table element (each child: a skin class tag with attributes).
  int LoadSkinTable(pugi::xml_node table, bool system = false);
  SStringW GetString(const SStringW& name) const;
  bool GetColor(const SStringW& name, COLORREF& out) const;
  // The <class> element of a style class (empty node when unknown).
  pugi::xml_node GetStyle(const SStringW& className) const;
  // Resolves "@string/name" and "@color/name" references; other values come back unchanged.
  SStringW ResolveValue(const SStringW& value) const;

  // --- named IDs ---
  // Keeps a copy of the table; sorts it by name (UTF-16 code units) unless sorted is true.
  void InitXmlNamedID(const SNamedValue* entries, int count, bool sorted = false);
  // The ID of a name in the table, 0 when absent.
  int Str2ID(const SStringW& name) const;
  const std::vector<SNamedValue>& GetNamedIDs() const { return namedIds_; }

  // --- message loop ---
  // Dispatches messages until WM_QUIT (posted when an "appMain" host is destroyed); returns its
  // exit code.
  int Run(HWND mainWnd);

 private:
  bool LoadUiDef(const SStringW& uidef);
  void LoadTableStrings(pugi::xml_node table);
  void LoadTableColors(pugi::xml_node table);

  IRenderFactory* renderFactory_;
  HINSTANCE instance_;
  SStringW hostClassName_;
  ATOM hostClass_ = 0;
  SObjectFactoryMgr factories_;
  std::vector<SAutoRefPtr<IResProvider>> providers_;
  SFontDesc defaultFont_;
  std::map<SStringW, SAutoRefPtr<ISkinObj>> skins_;
  std::map<SStringW, SAutoRefPtr<ISkinObj>> systemSkins_;
  std::map<SStringW, SStringW> strings_;
  std::map<SStringW, COLORREF> colors_;
  pugi::xml_document styles_;
  std::vector<SNamedValue> namedIds_;
};

// The application's resource manager call: a new bitmap for "type:name", or nullptr.
inline IBitmap* LOADIMAGE2(const SStringW& ref) { return SApplication::getSingleton().LoadImage2(ref); }

}  // namespace SOUI

#endif
