// The archive file as the engine reads it: IInStream and IStreamGetSize over a
// Windows IStream.
#ifndef NIVORA_ARCHIVE_IN_STREAM_WRAPPER_H
#define NIVORA_ARCHIVE_IN_STREAM_WRAPPER_H

#include "Common/Common.h"

#include <objidl.h>

#include "7zip/IStream.h"
#include "archive/com_ref_count.h"

namespace SevenZip {
namespace intl {

class InStreamWrapper final : public IInStream, public IStreamGetSize, private ComRefCount {
 public:
  explicit InStreamWrapper(IStream* stream);
  InStreamWrapper(const InStreamWrapper&) = delete;
  InStreamWrapper& operator=(const InStreamWrapper&) = delete;

  NIVORA_COM_QI_BEGIN(IInStream)
  NIVORA_COM_QI_ENTRY(ISequentialInStream)
  NIVORA_COM_QI_ENTRY(IInStream)
  NIVORA_COM_QI_ENTRY(IStreamGetSize)
  NIVORA_COM_QI_END_ADDREF_RELEASE

  Z7_IFACE_COM7_IMP(ISequentialInStream)
  Z7_IFACE_COM7_IMP(IInStream)
  Z7_IFACE_COM7_IMP(IStreamGetSize)

 private:
  ~InStreamWrapper();

  IStream* stream_;
};

}  // namespace intl
}  // namespace SevenZip

#endif
