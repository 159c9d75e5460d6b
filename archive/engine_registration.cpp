// The engine's headers need its common set-up first.
#include "Common/Common.h"

#include "archive/engine_registration.h"

#include <algorithm>
#include <cstring>

#include "C/7zCrc.h"
#include "7zip/Archive/IArchive.h"
#include "7zip/ICoder.h"
#include "Windows/PropVariant.h"
#include "archive/archive_formats.h"
#include "common/text.h"

// Entry points of the statically linked engine (ArchiveExports.cpp, CodecExports.cpp).
STDAPI GetNumberOfFormats(UINT32* numFormats);
STDAPI GetHandlerProperty2(UInt32 formatIndex, PROPID propID, PROPVARIANT* value);
STDAPI GetNumberOfMethods(UInt32* numCodecs);
STDAPI GetMethodProperty(UInt32 codecIndex, PROPID propID, PROPVARIANT* value);

namespace SevenZip {
namespace intl {
namespace {

using NWindows::NCOM::CPropVariant;

constexpr int32_t kRequiredFormats[] = {kFormatCab, kFormat7z, kFormatLzma, kFormatLzma86,
                                        kFormatZip};

// The codecs of the packaged formats, plus the filters and methods that 7-Zip applies
// on its own (BCJ/BCJ2 to executables, PPMd to text at high levels, ...).
const wchar_t* const kRequiredCodecs[] = {
    L"Copy", L"LZMA", L"LZMA2", L"Deflate", L"Swap2", L"Swap4", L"7zAES", L"AES256CBC",
    L"BCJ", L"BCJ2", L"PPC", L"IA64", L"ARM", L"ARMT", L"SPARC", L"ARM64", L"RISCV",
    L"Delta", L"Deflate64", L"BZip2", L"PPMD"};

// Asks the engine which archive handlers it really contains. If the count cannot be read the list
// is empty, and every required format then counts as missing.
std::vector<uint8_t> RegisteredHandlerIds() {
  std::vector<uint8_t> ids;
  UINT32 count = 0;
  if (GetNumberOfFormats(&count) != S_OK) return ids;
  for (UInt32 i = 0; i < count; ++i) {
    // Made anew in each pass, so its destructor frees the string of that pass.
    CPropVariant prop;
    if (GetHandlerProperty2(i, NArchive::NHandlerPropID::kClassID, &prop) != S_OK) continue;
    // The class id arrives as a BSTR holding the 16 raw bytes of a GUID, not its text, so the
    // length is checked in bytes before the copy.
    if (prop.vt != VT_BSTR || SysStringByteLen(prop.bstrVal) != sizeof(GUID)) continue;
    GUID id;
    std::memcpy(&id, prop.bstrVal, sizeof(id));
    // This byte is the xx in {23170F69-40C1-278A-1000-000110xx0000}; 7z's id ends in 000110070000
    // and gives 7.
    ids.push_back(id.Data4[5]);
  }
  return ids;
}

std::vector<std::wstring> RegisteredCodecNames() {
  std::vector<std::wstring> names;
  UInt32 count = 0;
  if (GetNumberOfMethods(&count) != S_OK) return names;
  for (UInt32 i = 0; i < count; ++i) {
    CPropVariant prop;
    if (GetMethodProperty(i, NMethodPropID::kName, &prop) == S_OK && prop.vt == VT_BSTR) {
      names.emplace_back(prop.bstrVal);
    }
  }
  return names;
}

template <typename T>
bool Contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The engine's CRC code works from a table that must be filled before the first archive is read.
bool RegisterEngine() {
  CrcGenerateTable();
  return MissingEngineParts().empty();
}

}  // namespace

std::vector<std::wstring> MissingEngineParts() {
  std::vector<std::wstring> missing;
  std::vector<uint8_t> handlers = RegisteredHandlerIds();
  for (int32_t format : kRequiredFormats) {
    if (!Contains(handlers, HandlerIdOf(format))) {
      missing.push_back(L"format " + nivora::Utf8ToWide(std::to_string(format)));
    }
  }
  std::vector<std::wstring> codecs = RegisteredCodecNames();
  for (const wchar_t* codec : kRequiredCodecs) {
    if (!Contains(codecs, std::wstring(codec))) missing.push_back(codec);
  }
  return missing;
}

bool EnsureEngineRegistered() {
  // Initialised once, even when several threads arrive together; a failure therefore lasts for the
  // life of the process.
  static const bool registered = RegisterEngine();
  return registered;
}

}  // namespace intl
}  // namespace SevenZip
