// An item's target file as the engine writes it: IOutStream over the file handle the
// extract callback opened (as itself, never through a link), which it owns.
#ifndef NIVORA_ARCHIVE_OUT_STREAM_WRAPPER_H
#define NIVORA_ARCHIVE_OUT_STREAM_WRAPPER_H

#include "Common/Common.h"

#include <windows.h>

#include "7zip/IStream.h"
#include "archive/com_ref_count.h"
#include "common/handles.h"

namespace SevenZip {
namespace intl {

class OutStreamWrapper final : public IOutStream, private ComRefCount {
 public:
  explicit OutStreamWrapper(nivora::UniqueHandle file);
  OutStreamWrapper(const OutStreamWrapper&) = delete;
  OutStreamWrapper& operator=(const OutStreamWrapper&) = delete;

  NIVORA_COM_QI_BEGIN(IOutStream)
  NIVORA_COM_QI_ENTRY(ISequentialOutStream)
  NIVORA_COM_QI_ENTRY(IOutStream)
  NIVORA_COM_QI_END_ADDREF_RELEASE

  Z7_IFACE_COM7_IMP(ISequentialOutStream)
  Z7_IFACE_COM7_IMP(IOutStream)

 private:
  ~OutStreamWrapper() = default;

  nivora::UniqueHandle file_;
};

}  // namespace intl
}  // namespace SevenZip

#endif
