/*
 * Updates a layered window from a worker thread that takes one request at a time. Start stores the
 * request and sets inHand_, Serve copies it, makes the slow call with the lock released, clears
 * inHand_ and posts the result to the window. lock_ guards the request and both flags, and the one
 * condition variable serves the worker as well as WaitIdle.
 */
#include "kit/present_thread.h"

#include <process.h>

namespace SOUI {
namespace {

class LockHolder {
 public:
  explicit LockHolder(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~LockHolder() { ReleaseSRWLockExclusive(&lock_); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

 private:
  SRWLOCK& lock_;
};

// Neither place nor size is given: the window keeps both, and the screen DC is not needed.
bool UpdateWindowPicture(const SPresentRequest& request) {
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  POINT origin{0, 0};
  UPDATELAYEREDWINDOWINFO info{};
  info.cbSize = sizeof(info);
  info.hdcSrc = request.source;
  info.pptSrc = &origin;
  info.pblend = &blend;
  info.dwFlags = ULW_ALPHA;
  info.prcDirty = &request.dirty;
  return UpdateLayeredWindowIndirect(request.hwnd, &info) != FALSE;
}

}  // namespace

SPresentThread::~SPresentThread() {
  if (!thread_) return;
  {
    LockHolder hold(lock_);
    // Set under the lock, so the worker cannot miss it between testing the flags and going to
    // sleep.
    stopping_ = true;
  }
  WakeAllConditionVariable(&changed_);
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
}

bool SPresentThread::Start(const SPresentRequest& request) {
  LockHolder hold(lock_);
  if (inHand_ || stopping_) return false;
  if (!thread_) {
    // The new thread blocks on lock_ until Start returns, by which time the request is in place.
    thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadMain, this, 0, nullptr));
    if (!thread_) return false;
  }
  request_ = request;
  inHand_ = true;
  WakeAllConditionVariable(&changed_);
  return true;
}

bool SPresentThread::Busy() const {
  LockHolder hold(lock_);
  return inHand_;
}

void SPresentThread::WaitIdle() {
  LockHolder hold(lock_);
  while (inHand_) SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
}

unsigned __stdcall SPresentThread::ThreadMain(void* self) {
  static_cast<SPresentThread*>(self)->Serve();
  return 0;
}

void SPresentThread::Serve() {
  for (;;) {
    SPresentRequest request;
    {
      LockHolder hold(lock_);
      while (!inHand_ && !stopping_) SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
      // inHand_ is tested rather than stopping_, so a request accepted before the stop is still
      // shown.
      if (!inHand_) return;
      request = request_;
    }
    const bool shown = UpdateWindowPicture(request);
    {
      LockHolder hold(lock_);
      inHand_ = false;
    }
    WakeAllConditionVariable(&changed_);
    // Uses the local copy: with inHand_ cleared, another Start may already have replaced request_.
    // Clearing it first also lets the message's handler start the next update.
    PostMessageW(request.hwnd, request.doneMessage, shown ? TRUE : FALSE, 0);
  }
}

}  // namespace SOUI
