// Reference count of the wrapper's COM-style objects: the engine may add and drop
// references from its decoding threads, so the count is interlocked.
#ifndef NIVORA_ARCHIVE_COM_REF_COUNT_H
#define NIVORA_ARCHIVE_COM_REF_COUNT_H

#include <windows.h>

#include "common/handles.h"

namespace SevenZip {
namespace intl {

class ComRefCount {
 public:
  ULONG Add() { return static_cast<ULONG>(InterlockedIncrement(&count_)); }
  // The new count; the owner deletes itself at 0.
  ULONG Drop() { return static_cast<ULONG>(InterlockedDecrement(&count_)); }

 private:
  volatile LONG count_ = 0;
};

// Hands a newly made object (count 0, or null when allocation failed) to its first
// holder; false when there was no object.
template <typename Interface, typename Object>
bool AdoptNew(Object* object, nivora::ComPtr<Interface>& holder) {
  if (!object) return false;
  object->AddRef();
  *holder.Receive() = object;
  return true;
}

}  // namespace intl
}  // namespace SevenZip

#endif
