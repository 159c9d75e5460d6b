// What the engine asks for each item while it extracts: the target stream, the end of
// the item (times and attributes), progress and the password.
#ifndef NIVORA_ARCHIVE_ARCHIVE_EXTRACT_CALLBACK_H
#define NIVORA_ARCHIVE_ARCHIVE_EXTRACT_CALLBACK_H

#include "Common/Common.h"

#include <set>
#include <string>

#include "7zip/Archive/IArchive.h"
#include "7zip/ICoder.h"
#include "7zip/IPassword.h"
#include "archive/com_ref_count.h"
#include "archive/item_properties.h"
#include "archive/password_option.h"
#include "archive/progress_callback.h"
#include "common/handles.h"

namespace SevenZip {
namespace intl {

class ArchiveExtractCallback final : public IArchiveExtractCallback,
                                     public ICryptoGetTextPassword,
                                     public ICompressProgressInfo,
                                     private ComRefCount {
 public:
  // Policy 1: whatever exists at a target path is deleted before the item is written.
  static constexpr int32_t kDeleteExistingTarget = 1;

  // destinationFolder must not be empty; it ends in a separator (one is added if
  // needed). listener and password may be null.
  ArchiveExtractCallback(IInArchive* archive, const std::wstring& destinationFolder,
                         int32_t overwritePolicy, ProgressCallback* listener,
                         const PasswordOption* password);
  ArchiveExtractCallback(const ArchiveExtractCallback&) = delete;
  ArchiveExtractCallback& operator=(const ArchiveExtractCallback&) = delete;

  NIVORA_COM_QI_BEGIN(IArchiveExtractCallback)
  NIVORA_COM_QI_ENTRY(IProgress)
  NIVORA_COM_QI_ENTRY(IArchiveExtractCallback)
  NIVORA_COM_QI_ENTRY(ICryptoGetTextPassword)
  NIVORA_COM_QI_ENTRY(ICompressProgressInfo)
  NIVORA_COM_QI_END_ADDREF_RELEASE

  Z7_IFACE_COM7_IMP(IProgress)
  Z7_IFACE_COM7_IMP(IArchiveExtractCallback)
  Z7_IFACE_COM7_IMP(ICryptoGetTextPassword)
  Z7_IFACE_COM7_IMP(ICompressProgressInfo)

 private:
  ~ArchiveExtractCallback() = default;

  HRESULT StartItem(UInt32 index, ISequentialOutStream** outStream, Int32 askExtractMode);
  HRESULT ReadItemDetails(UInt32 index);
  HRESULT RefuseReparsePoints();
  HRESULT StartFolder();
  HRESULT StartFile(ISequentialOutStream** outStream);
  HRESULT ClearTarget();
  HRESULT OpenTarget(ISequentialOutStream** outStream);
  void ApplyTimes();
  void ApplyAttributes();

  bool passwordDefined_;
  std::wstring password_;
  nivora::ComPtr<IInArchive> archive_;
  std::wstring destinationFolder_;
  std::wstring itemPath_;
  std::wstring targetPath_;
  bool isFolder_ = false;
  ItemValue<UInt32> attributes_;
  ItemValue<FILETIME> modified_;
  ItemValue<FILETIME> accessed_;
  ItemValue<FILETIME> created_;
  ItemValue<UInt64> size_;
  int32_t overwritePolicy_;
  ProgressCallback* listener_;
  UInt64 total_ = 0;
  std::set<std::wstring> plainFolders_;  // existing folders found to be no reparse point
};

}  // namespace intl
}  // namespace SevenZip

#endif
