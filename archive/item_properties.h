// Typed reads of an archive item's properties (path, folder flag, attributes, times,
// size). A missing property is not an error; a property of another type is E_FAIL.
#ifndef NIVORA_ARCHIVE_ITEM_PROPERTIES_H
#define NIVORA_ARCHIVE_ITEM_PROPERTIES_H

#include "Common/Common.h"

#include <string>

#include "7zip/Archive/IArchive.h"

namespace SevenZip {
namespace intl {

template <typename T>
struct ItemValue {
  bool has = false;
  T value{};
};

HRESULT ReadItemText(IInArchive* archive, UInt32 index, PROPID id, ItemValue<std::wstring>& out);
HRESULT ReadItemBool(IInArchive* archive, UInt32 index, PROPID id, ItemValue<bool>& out);
HRESULT ReadItemUInt32(IInArchive* archive, UInt32 index, PROPID id, ItemValue<UInt32>& out);
HRESULT ReadItemTime(IInArchive* archive, UInt32 index, PROPID id, ItemValue<FILETIME>& out);
// Sizes come as 8-, 16-, 32- or 64-bit unsigned integers.
HRESULT ReadItemSize(IInArchive* archive, UInt32 index, PROPID id, ItemValue<UInt64>& out);

// For listings: the path when it is a string, else empty; the size when it is an
// integer, else 0. Only a failing read is an error.
HRESULT ReadListedPath(IInArchive* archive, UInt32 index, std::wstring& path);
HRESULT ReadListedSize(IInArchive* archive, UInt32 index, UInt64& size);

}  // namespace intl
}  // namespace SevenZip

#endif
