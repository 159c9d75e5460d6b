/*
 * Looks up resources in a PE module and hands out their bytes or icons. Init must supply the
 * module first; until then lookups find nothing. HasResource and GetRawBuffer share Find, so they
 * agree on which resource a name means.
 */
#include "kit/res_provider.h"

#include <cwctype>

namespace SOUI {
namespace {

SStringW UpperCase(LPCWSTR text) {
  SStringW out = text ? text : L"";
  for (auto& c : out) c = static_cast<wchar_t>(std::towupper(c));
  return out;
}

}  // namespace

bool SplitResRef(const SStringW& ref, SStringW& type, SStringW& name) {
  size_t colon = ref.find(L':');
  // Only the first colon splits, so "a:b:c" gives the name "b:c". On failure type and name are
  // left as they were.
  if (colon == SStringW::npos || colon == 0 || colon + 1 >= ref.size()) return false;
  type = ref.substr(0, colon);
  name = ref.substr(colon + 1);
  return true;
}

bool SResProviderPE::Init(HINSTANCE module) {
  module_ = module;
  return module != nullptr;
}

HRSRC SResProviderPE::Find(LPCWSTR type, LPCWSTR name) const {
  if (!module_ || !type || !name || !*type || !*name) return nullptr;
  SStringW t = UpperCase(type), n = UpperCase(name);
  HRSRC found = FindResourceExW(module_, t.c_str(), n.c_str(), kUiResourceLanguage);
  // FindResourceW takes the name before the type, the reverse of FindResourceExW above.
  if (!found) found = FindResourceW(module_, n.c_str(), t.c_str());
  return found;
}

bool SResProviderPE::HasResource(LPCWSTR type, LPCWSTR name) { return Find(type, name) != nullptr; }

bool SResProviderPE::GetRawBuffer(LPCWSTR type, LPCWSTR name, std::vector<BYTE>& out) {
  out.clear();
  HRSRC found = Find(type, name);
  if (!found) return false;
  DWORD size = SizeofResource(module_, found);
  HGLOBAL loaded = LoadResource(module_, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return false;
  const BYTE* first = static_cast<const BYTE*>(bytes);
  // The locked bytes belong to the module, so the caller gets a copy that outlives it.
  out.assign(first, first + size);
  return true;
}

HICON SResProviderPE::LoadIcon(LPCWSTR name, int size) {
  if (!module_ || !name) return nullptr;
  SStringW n = UpperCase(name);
  return static_cast<HICON>(LoadImageW(module_, n.c_str(), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace SOUI
