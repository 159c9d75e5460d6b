// COM, or OLE with it, set up on the calling thread for one scope.
#ifndef NIVORA_SYSTEM_THREAD_APARTMENT_H
#define NIVORA_SYSTEM_THREAD_APARTMENT_H

#include <windows.h>
#include <ole2.h>

namespace nivora {

// Each successful set-up (S_FALSE too: the thread had it already) is undone once, by the
// same kind of call; a failed one is left alone.
class ThreadApartment {
 public:
  enum class Kind { kCom, kOle };
  explicit ThreadApartment(Kind kind)
      : kind_(kind), initialised_(SUCCEEDED(kind == Kind::kOle ? OleInitialize(nullptr) : CoInitialize(nullptr))) {}
  ~ThreadApartment() {
    if (!initialised_) return;
    if (kind_ == Kind::kOle) {
      OleUninitialize();
    } else {
      CoUninitialize();
    }
  }
  ThreadApartment(const ThreadApartment&) = delete;
  ThreadApartment& operator=(const ThreadApartment&) = delete;

 private:
  Kind kind_;
  bool initialised_;
};

}  // namespace nivora

#endif
