/*
 * Fetches item properties as variants and turns them into plain C++ values. The ReadItem functions
 * share ReadValue, each giving it a converter that accepts or refuses the variant's type. The two
 * ReadListed functions bypass it, because for them an unexpected type is not an error but leaves
 * the default.
 */
#include "archive/item_properties.h"

#include "Windows/PropVariant.h"

namespace SevenZip {
namespace intl {
namespace {

using NWindows::NCOM::CPropVariant;

// Reads the property and hands it to convert unless it is empty.
template <typename T, typename Convert>
HRESULT ReadValue(IInArchive* archive, UInt32 index, PROPID id, ItemValue<T>& out,
                  Convert convert) {
  // Clears what an earlier item left in a reused value, so a missing or failing property never
  // shows old data.
  out = ItemValue<T>();
  // Frees its content when it goes out of scope, which covers the early returns as well.
  CPropVariant prop;
  RINOK(archive->GetProperty(index, id, &prop))
  if (prop.vt == VT_EMPTY) return S_OK;
  // On a refused type, has stays false.
  if (!convert(prop, out.value)) return E_FAIL;
  out.has = true;
  return S_OK;
}

// Leaves size untouched for other types, signed integers included; ReadListedSize relies on this.
bool SizeOf(const PROPVARIANT& prop, UInt64& size) {
  switch (prop.vt) {
    case VT_UI1: size = prop.bVal; return true;
    case VT_UI2: size = prop.uiVal; return true;
    case VT_UI4: size = prop.ulVal; return true;
    case VT_UI8: size = prop.uhVal.QuadPart; return true;
    default: return false;
  }
}

}  // namespace

HRESULT ReadItemText(IInArchive* archive, UInt32 index, PROPID id, ItemValue<std::wstring>& out) {
  return ReadValue(archive, index, id, out, [](const PROPVARIANT& prop, std::wstring& value) {
    if (prop.vt != VT_BSTR) return false;
    // A null BSTR stands for an empty string. The text is copied because the variant frees its own
    // when ReadValue returns.
    value.assign(prop.bstrVal ? prop.bstrVal : L"");
    return true;
  });
}

HRESULT ReadItemBool(IInArchive* archive, UInt32 index, PROPID id, ItemValue<bool>& out) {
  return ReadValue(archive, index, id, out, [](const PROPVARIANT& prop, bool& value) {
    if (prop.vt != VT_BOOL) return false;
    // VARIANT_TRUE is -1, not 1, so the test is against VARIANT_FALSE.
    value = prop.boolVal != VARIANT_FALSE;
    return true;
  });
}

HRESULT ReadItemUInt32(IInArchive* archive, UInt32 index, PROPID id, ItemValue<UInt32>& out) {
  return ReadValue(archive, index, id, out, [](const PROPVARIANT& prop, UInt32& value) {
    // Narrower integers are refused here, unlike in SizeOf.
    if (prop.vt != VT_UI4) return false;
    value = prop.ulVal;
    return true;
  });
}

HRESULT ReadItemTime(IInArchive* archive, UInt32 index, PROPID id, ItemValue<FILETIME>& out) {
  return ReadValue(archive, index, id, out, [](const PROPVARIANT& prop, FILETIME& value) {
    if (prop.vt != VT_FILETIME) return false;
    value = prop.filetime;
    return true;
  });
}

HRESULT ReadItemSize(IInArchive* archive, UInt32 index, PROPID id, ItemValue<UInt64>& out) {
  return ReadValue(archive, index, id, out, SizeOf);
}

HRESULT ReadListedPath(IInArchive* archive, UInt32 index, std::wstring& path) {
  path.clear();
  CPropVariant prop;
  RINOK(archive->GetProperty(index, kpidPath, &prop))
  if (prop.vt == VT_BSTR && prop.bstrVal) path = prop.bstrVal;
  return S_OK;
}

HRESULT ReadListedSize(IInArchive* archive, UInt32 index, UInt64& size) {
  // Set first, since the result of SizeOf is ignored below and this 0 is what remains for a
  // non-integer.
  size = 0;
  CPropVariant prop;
  RINOK(archive->GetProperty(index, kpidSize, &prop))
  SizeOf(prop, size);
  return S_OK;
}

}  // namespace intl
}  // namespace SevenZip
