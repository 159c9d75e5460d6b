/*
 * Answers the engine while an archive is being opened: progress calls are accepted and ignored,
 * and a password request gets the stored password or E_ABORT.
 */
#include "archive/archive_open_callback.h"

#include <oleauto.h>

namespace SevenZip {
namespace intl {

ArchiveOpenCallback::ArchiveOpenCallback(const PasswordOption* password)
    : passwordDefined_(password && password->defined),
      password_(passwordDefined_ ? password->password : std::wstring()) {}

STDMETHODIMP ArchiveOpenCallback::SetTotal(const UInt64*, const UInt64*) throw() { return S_OK; }

STDMETHODIMP ArchiveOpenCallback::SetCompleted(const UInt64*, const UInt64*) throw() {
  return S_OK;
}

STDMETHODIMP ArchiveOpenCallback::CryptoGetTextPassword(BSTR* password) throw() {
  if (!passwordDefined_) return E_ABORT;
  *password = SysAllocStringLen(password_.data(), static_cast<UINT>(password_.size()));
  // The BSTR is a new copy that the caller frees; null here means only failed allocation.
  return *password ? S_OK : E_OUTOFMEMORY;
}

}  // namespace intl
}  // namespace SevenZip
