// Sources of UI resources addressed as "type:name" (layouts, tables, images, icons).
#ifndef NIVORA_KIT_RES_PROVIDER_H
#define NIVORA_KIT_RES_PROVIDER_H

#include <vector>

#include "kit/obj_ref.h"
#include "kit/types.h"

namespace SOUI {

// Language of the installer's UI resources: Chinese (PRC).
const WORD kUiResourceLanguage = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);  // 2052

class IResProvider : public IObjRef {
 public:
  virtual bool Init(HINSTANCE module) = 0;
  virtual bool HasResource(LPCWSTR type, LPCWSTR name) = 0;
  // The resource's bytes; false (out emptied) when it does not exist.
  virtual bool GetRawBuffer(LPCWSTR type, LPCWSTR name, std::vector<BYTE>& out) = 0;
  // An icon of the icon group name at the given pixel size; nullptr when missing.
  virtual HICON LoadIcon(LPCWSTR name, int size) = 0;
};

// Resources of a PE module (our executable): type and name are upper-cased, so they match
// without regard to case; language 2052 first, then any language.
class SResProviderPE : public TObjRefImpl<IResProvider> {
 public:
  bool Init(HINSTANCE module) override;
  bool HasResource(LPCWSTR type, LPCWSTR name) override;
  bool GetRawBuffer(LPCWSTR type, LPCWSTR name, std::vector<BYTE>& out) override;
  HICON LoadIcon(LPCWSTR name, int size) override;
  HINSTANCE GetModule() const { return module_; }

 private:
  HRSRC Find(LPCWSTR type, LPCWSTR name) const;
  HINSTANCE module_ = nullptr;
};

// Splits "type:name"; false when there is no colon or either part is empty.
bool SplitResRef(const SStringW& ref, SStringW& type, SStringW& name);

}  // namespace SOUI

#endif
