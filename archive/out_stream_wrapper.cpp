/*
 * Passes the engine's writes, seeks and size changes on to a Windows IStream, on which the wrapper
 * holds one reference for as long as it lives.
 */
#include "archive/out_stream_wrapper.h"

#include "archive/stream_seek.h"

namespace SevenZip {
namespace intl {

OutStreamWrapper::OutStreamWrapper(IStream* stream) : stream_(stream) { stream_->AddRef(); }

OutStreamWrapper::~OutStreamWrapper() { stream_->Release(); }

STDMETHODIMP OutStreamWrapper::Write(const void* data, UInt32 size, UInt32* processedSize) throw() {
  ULONG written = 0;
  HRESULT result = stream_->Write(data, size, &written);
  // Handed back even when the write failed, so the caller can see how much was written before the
  // error.
  if (processedSize) *processedSize = written;
  return result;
}

STDMETHODIMP OutStreamWrapper::Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) throw() {
  return SeekStream(stream_, offset, seekOrigin, newPosition);
}

STDMETHODIMP OutStreamWrapper::SetSize(UInt64 newSize) throw() {
  ULARGE_INTEGER size;
  size.QuadPart = newSize;
  return stream_->SetSize(size);
}

}  // namespace intl
}  // namespace SevenZip
