// Reference counting of the kit's shared objects (bitmaps, skins, adapters, factories).
#ifndef NIVORA_KIT_OBJ_REF_H
#define NIVORA_KIT_OBJ_REF_H

#include <windows.h>

#include <memory>

namespace SOUI {

class IObjRef {
 public:
  virtual ~IObjRef() = default;
  virtual long AddRef() = 0;
  // Deletes the object when the count drops to 0; returns the new count.
  virtual long Release() = 0;
};

// Implements IObjRef on top of T; a new object starts with one reference owned by its creator.
template <class T>
class TObjRefImpl : public T {
 public:
  long AddRef() override { return ++refCount_; }
  long Release() override {
    long left = --refCount_;
    if (left == 0) {
      OnFinalRelease();
      delete this;
    }
    return left;
  }
  long RefCount() const { return refCount_; }

 protected:
  virtual void OnFinalRelease() {}

 private:
  long refCount_ = 1;
};

// Holds one reference. Assigning a raw pointer adds a reference; Attach takes one over.
template <class T>
class SAutoRefPtr {
 public:
  SAutoRefPtr() = default;
  SAutoRefPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  SAutoRefPtr(const SAutoRefPtr& o) : SAutoRefPtr(o.p_) {}
  SAutoRefPtr(SAutoRefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~SAutoRefPtr() { Reset(); }
  SAutoRefPtr& operator=(T* p) {
    if (p) p->AddRef();
    Reset();
    p_ = p;
    return *this;
  }
  SAutoRefPtr& operator=(const SAutoRefPtr& o) { return *this = o.p_; }
  SAutoRefPtr& operator=(SAutoRefPtr&& o) noexcept {
    if (this != std::addressof(o)) {
      Reset();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }

  T* operator->() const { return p_; }
  operator T*() const { return p_; }
  T* Get() const { return p_; }
  // Takes over a reference the caller already owns.
  void Attach(T* p) {
    Reset();
    p_ = p;
  }
  // Gives up the reference without releasing it.
  T* Detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  void Reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  // For functions returning a new reference through T**.
  T** operator&() {
    Reset();
    return &p_;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace SOUI

#endif
