#include "archive/out_stream_wrapper.h"

namespace SevenZip {
namespace intl {

OutStreamWrapper::OutStreamWrapper(IStream* stream) : stream_(stream) { stream_->AddRef(); }

OutStreamWrapper::~OutStreamWrapper() { stream_->Release(); }

STDMETHODIMP OutStreamWrapper::QueryInterface(REFIID iid, void** object) throw() {
  if (iid == IID_IUnknown || iid == IID_ISequentialOutStream || iid == IID_IOutStream) {
    *object = static_cast<IOutStream*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) OutStreamWrapper::AddRef() throw() { return refs_.Add(); }

STDMETHODIMP_(ULONG) OutStreamWrapper::Release() throw() {
  ULONG left = refs_.Drop();
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP OutStreamWrapper::Write(const void* data, UInt32 size, UInt32* processedSize) throw() {
  ULONG written = 0;
  HRESULT result = stream_->Write(data, size, &written);
  if (processedSize) *processedSize = written;
  return result;
}

STDMETHODIMP OutStreamWrapper::Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) throw() {
  LARGE_INTEGER move;
  move.QuadPart = offset;
  ULARGE_INTEGER position;
  position.QuadPart = 0;
  HRESULT result = stream_->Seek(move, seekOrigin, &position);
  if (newPosition) *newPosition = position.QuadPart;
  return result;
}

STDMETHODIMP OutStreamWrapper::SetSize(UInt64 newSize) throw() {
  ULARGE_INTEGER size;
  size.QuadPart = newSize;
  return stream_->SetSize(size);
}

}  // namespace intl
}  // namespace SevenZip
