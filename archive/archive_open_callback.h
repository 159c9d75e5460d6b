// What the engine asks while it opens an archive: progress (ignored) and, for
// archives with encrypted headers, the password.
#ifndef NIVORA_ARCHIVE_ARCHIVE_OPEN_CALLBACK_H
#define NIVORA_ARCHIVE_ARCHIVE_OPEN_CALLBACK_H

#include "Common/Common.h"

#include <string>

#include "7zip/Archive/IArchive.h"
#include "7zip/IPassword.h"
#include "archive/com_ref_count.h"
#include "archive/password_option.h"

namespace SevenZip {
namespace intl {

class ArchiveOpenCallback final : public IArchiveOpenCallback,
                                  public ICryptoGetTextPassword,
                                  private ComRefCount {
 public:
  // A null option means no password.
  explicit ArchiveOpenCallback(const PasswordOption* password);
  ArchiveOpenCallback(const ArchiveOpenCallback&) = delete;
  ArchiveOpenCallback& operator=(const ArchiveOpenCallback&) = delete;

  NIVORA_COM_QI_BEGIN(IArchiveOpenCallback)
  NIVORA_COM_QI_ENTRY(IArchiveOpenCallback)
  NIVORA_COM_QI_ENTRY(ICryptoGetTextPassword)
  NIVORA_COM_QI_END_ADDREF_RELEASE

  Z7_IFACE_COM7_IMP(IArchiveOpenCallback)
  Z7_IFACE_COM7_IMP(ICryptoGetTextPassword)

 private:
  ~ArchiveOpenCallback() = default;

  bool passwordDefined_;
  std::wstring password_;
};

}  // namespace intl
}  // namespace SevenZip

#endif
