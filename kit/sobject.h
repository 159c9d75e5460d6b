// Base of everything the layout XML creates: a class name, a class type and attributes.
#ifndef NIVORA_KIT_SOBJECT_H
#define NIVORA_KIT_SOBJECT_H

#include <windows.h>

#include <pugixml.hpp>
#include <wchar.h>

#include "kit/types.h"

namespace SOUI {

// Kinds of objects the factory manager keeps apart (a skin and a window may share a name).
enum SObjectType {
  Undef = 0,
  Window = 1,
  Skin = 2,
};

class SObject {
 public:
  virtual ~SObject() = default;

  static LPCWSTR GetClassName() { return L"object"; }
  static int GetClassType() { return Undef; }
  static LPCWSTR BaseClassName() { return L""; }
  virtual LPCWSTR GetObjectClass() const { return GetClassName(); }
  virtual int GetObjectType() const { return GetClassType(); }
  // Class test along the inheritance chain, without regard to case.
  virtual bool IsClass(LPCWSTR className) const { return _wcsicmp(className, GetClassName()) == 0; }

  // One attribute (name compared without regard to case). S_OK: taken; S_FALSE: not an
  // attribute of this class; a failure code (E_FAIL): the value was refused, the old one stays.
  virtual HRESULT SetAttribute(const SStringW& name, const SStringW& value, bool loading = false) {
    return S_FALSE;
  }
  // Every attribute of the element in document order, then OnInitFinished.
  virtual bool InitFromXml(pugi::xml_node node);
  virtual void OnInitFinished(pugi::xml_node node) {}
};

// Class identity for a kit class: static name, type and base name, and the virtual
// GetObjectClass/GetObjectType. Use SOUI_CLASS_NAME unless IsClass is written by hand.
#define SOUI_CLASS_NAME_DECL(theClass, baseClass, className, classType)  \
 public:                                                                  \
  static LPCWSTR GetClassName() { return className; }                     \
  static int GetClassType() { return classType; }                         \
  static LPCWSTR BaseClassName() { return baseClass::GetClassName(); }    \
  LPCWSTR GetObjectClass() const override { return className; }           \
  int GetObjectType() const override { return classType; }

#define SOUI_CLASS_NAME_EX(theClass, baseClass, className, classType)    \
  SOUI_CLASS_NAME_DECL(theClass, baseClass, className, classType)         \
  bool IsClass(LPCWSTR name) const override {                             \
    return _wcsicmp(name, className) == 0 || baseClass::IsClass(name);    \
  }

#define SOUI_CLASS_NAME(theClass, baseClass, className) \
  SOUI_CLASS_NAME_EX(theClass, baseClass, className, baseClass::GetClassType())

}  // namespace SOUI

#endif
