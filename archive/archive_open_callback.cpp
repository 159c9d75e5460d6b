#include "archive/archive_open_callback.h"

#include <oleauto.h>

namespace SevenZip {
namespace intl {

ArchiveOpenCallback::ArchiveOpenCallback(const PasswordOption* password)
    : passwordDefined_(password && password->defined),
      password_(passwordDefined_ ? password->password : std::wstring()) {}

STDMETHODIMP ArchiveOpenCallback::QueryInterface(REFIID iid, void** object) throw() {
  if (iid == IID_IUnknown || iid == IID_IArchiveOpenCallback) {
    *object = static_cast<IArchiveOpenCallback*>(this);
  } else if (iid == IID_ICryptoGetTextPassword) {
    *object = static_cast<ICryptoGetTextPassword*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ArchiveOpenCallback::AddRef() throw() { return refs_.Add(); }

STDMETHODIMP_(ULONG) ArchiveOpenCallback::Release() throw() {
  ULONG left = refs_.Drop();
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP ArchiveOpenCallback::SetTotal(const UInt64*, const UInt64*) throw() { return S_OK; }

STDMETHODIMP ArchiveOpenCallback::SetCompleted(const UInt64*, const UInt64*) throw() {
  return S_OK;
}

STDMETHODIMP ArchiveOpenCallback::CryptoGetTextPassword(BSTR* password) throw() {
  if (!passwordDefined_) return E_ABORT;
  *password = SysAllocStringLen(password_.data(), static_cast<UINT>(password_.size()));
  return *password ? S_OK : E_OUTOFMEMORY;
}

}  // namespace intl
}  // namespace SevenZip
