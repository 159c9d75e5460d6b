// IUnknown of the wrapper's COM-style objects, written once in 7-Zip's manner. A class
// derives from ComRefCount and lists, in its public part, the interfaces it answers for:
//
//   NIVORA_COM_QI_BEGIN(IInStream)           // the interface that stands for IUnknown
//   NIVORA_COM_QI_ENTRY(ISequentialInStream)
//   NIVORA_COM_QI_ENTRY(IInStream)
//   NIVORA_COM_QI_ENTRY(IStreamGetSize)
//   NIVORA_COM_QI_END_ADDREF_RELEASE
//
// The object deletes itself when its last reference goes.
#ifndef NIVORA_ARCHIVE_COM_REF_COUNT_H
#define NIVORA_ARCHIVE_COM_REF_COUNT_H

#include <windows.h>

#include "common/handles.h"

namespace SevenZip {
namespace intl {

// The engine may add and drop references from its decoding threads, so the count is
// interlocked.
class ComRefCount {
 protected:
  ULONG AddReference() { return static_cast<ULONG>(InterlockedIncrement(&count_)); }
  // The new count; the owner deletes itself at 0.
  ULONG DropReference() { return static_cast<ULONG>(InterlockedDecrement(&count_)); }

 private:
  volatile LONG count_ = 0;
};

#define NIVORA_COM_QI_BEGIN(unknownInterface)                            \
  STDMETHOD(QueryInterface)(REFIID iid, void** object) throw() override { \
    *object = nullptr;                                                   \
    if (iid == IID_IUnknown) *object = static_cast<unknownInterface*>(this);

#define NIVORA_COM_QI_ENTRY(anInterface) \
  else if (iid == IID_##anInterface) *object = static_cast<anInterface*>(this);

#define NIVORA_COM_QI_END_ADDREF_RELEASE                              \
  if (*object == nullptr) return E_NOINTERFACE;                       \
  AddRef();                                                           \
  return S_OK;                                                        \
  }                                                                   \
  STDMETHOD_(ULONG, AddRef)() throw() override { return AddReference(); } \
  STDMETHOD_(ULONG, Release)() throw() override {                     \
    const ULONG left = DropReference();                               \
    if (left == 0) delete this;                                       \
    return left;                                                      \
  }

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
