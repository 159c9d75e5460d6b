#include "archive/archive_opening.h"

#include <shlwapi.h>

#include <new>

#include "archive/archive_formats.h"
#include "archive/archive_open_callback.h"
#include "archive/engine_registration.h"
#include "archive/in_stream_wrapper.h"

// The engine's object factory (DllExports2.cpp, which also defines the interface ids).
STDAPI CreateObject(const GUID* clsid, const GUID* iid, void** outObject);

namespace SevenZip {
namespace intl {
namespace {

// {23170F69-40C1-278A-1000-000110xx0000}, xx being the handler id.
GUID HandlerClassId(uint8_t handlerId) {
  GUID id = {0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, 0x00, 0x00, 0x00}};
  id.Data4[5] = handlerId;
  return id;
}

// Unpacks on one thread: LZMA2's multithreaded decoder keeps whole blocks of every
// thread in memory (over 100 MB for packages made with 7-Zip's defaults), while one
// thread needs the dictionary and small buffers only. Handlers without the property
// (or without the interface) decode as they do anyway.
void DecodeOnOneThread(IInArchive* handler) {
  nivora::ComPtr<ISetProperties> properties;
  if (FAILED(handler->QueryInterface(IID_ISetProperties, properties.ReceiveVoid()))) return;
  const wchar_t* names[] = {L"mt"};
  PROPVARIANT values[1] = {};
  values[0].vt = VT_UI4;
  values[0].ulVal = 1;
  properties->SetProperties(names, values, 1);
}

}  // namespace

HRESULT OpenFileForReading(const std::wstring& path, nivora::ComPtr<IStream>& file) {
  return SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE,
                                FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, file.Receive());
}

HRESULT CreateArchiveHandler(int32_t format, nivora::ComPtr<IInArchive>& handler) {
  if (!EnsureEngineRegistered()) return CLASS_E_CLASSNOTAVAILABLE;
  GUID classId = HandlerClassId(HandlerIdOf(format));
  RINOK(CreateObject(&classId, &IID_IInArchive, handler.ReceiveVoid()))
  DecodeOnOneThread(handler.Get());
  return S_OK;
}

HRESULT OpenArchive(IStream* file, int32_t format, const UInt64* maxStartPosition,
                    const PasswordOption* password, nivora::ComPtr<IInArchive>& archive) {
  nivora::ComPtr<IInArchive> handler;
  RINOK(CreateArchiveHandler(format, handler))
  nivora::ComPtr<IInStream> stream;
  nivora::ComPtr<IArchiveOpenCallback> callback;
  if (!AdoptNew(new (std::nothrow) InStreamWrapper(file), stream) ||
      !AdoptNew(new (std::nothrow) ArchiveOpenCallback(password), callback)) {
    return E_OUTOFMEMORY;
  }
  RINOK(stream->Seek(0, STREAM_SEEK_SET, nullptr))
  RINOK(handler->Open(stream.Get(), maxStartPosition, callback.Get()))
  archive = std::move(handler);
  return S_OK;
}

}  // namespace intl
}  // namespace SevenZip
