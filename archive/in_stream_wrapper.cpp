/*
 * Passes the engine's reads, seeks and size queries on to a Windows IStream, on which the wrapper
 * holds one reference from construction to destruction.
 */
#include "archive/in_stream_wrapper.h"

#include "archive/stream_seek.h"

namespace SevenZip {
namespace intl {

InStreamWrapper::InStreamWrapper(IStream* stream) : stream_(stream) { stream_->AddRef(); }

InStreamWrapper::~InStreamWrapper() { stream_->Release(); }

STDMETHODIMP InStreamWrapper::Read(void* data, UInt32 size, UInt32* processedSize) throw() {
  ULONG read = 0;
  HRESULT result = stream_->Read(data, size, &read);
  // Stored before the result is looked at, so a short read at the end of the file still reports
  // its bytes.
  if (processedSize) *processedSize = read;
  // S_FALSE only says the end of the file was reached.
  return FAILED(result) ? result : S_OK;
}

STDMETHODIMP InStreamWrapper::Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) throw() {
  return SeekStream(stream_, offset, seekOrigin, newPosition);
}

STDMETHODIMP InStreamWrapper::GetSize(UInt64* size) throw() {
  // STATFLAG_NONAME leaves out the stream's name, which would otherwise be allocated and have to
  // be freed here.
  STATSTG info = {};
  HRESULT result = stream_->Stat(&info, STATFLAG_NONAME);
  if (SUCCEEDED(result) && size) *size = info.cbSize.QuadPart;
  return result;
}

}  // namespace intl
}  // namespace SevenZip
