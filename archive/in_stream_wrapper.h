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

class InStreamWrapper final : public IInStream, public IStreamGetSize {
 public:
  explicit InStreamWrapper(IStream* stream);
  InStreamWrapper(const InStreamWrapper&) = delete;
  InStreamWrapper& operator=(const InStreamWrapper&) = delete;

  STDMETHOD(QueryInterface)(REFIID iid, void** object) throw() override;
  STDMETHOD_(ULONG, AddRef)() throw() override;
  STDMETHOD_(ULONG, Release)() throw() override;

  Z7_IFACE_COM7_IMP(ISequentialInStream)
  Z7_IFACE_COM7_IMP(IInStream)
  Z7_IFACE_COM7_IMP(IStreamGetSize)

 private:
  ~InStreamWrapper();

  IStream* stream_;
  ComRefCount refs_;
};

}  // namespace intl
}  // namespace SevenZip

#endif
