/*
 * Shows layered window pictures from a worker thread, one request at a time. Start copies the
 * request under lock_ and sets inHand_; Serve copies it out, updates the window with the lock
 * released, clears inHand_ and posts the done message. Stop sets stopping_, wakes the worker and
 * joins it; nothing clears stopping_ again, so Start refuses from then on. A test hold with its
 * own lock can park the worker between taking a request and showing it.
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

// The tests' hold, shared by every present thread.
struct TestHold {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
  DWORD patienceMs = 0;  // 0: not holding
  int held = 0;
  bool ranOut = false;
};

TestHold& Hold() {
  static TestHold hold;
  return hold;
}

void PassTestHold() {
  TestHold& hold = Hold();
  LockHolder lock(hold.lock);
  if (hold.patienceMs == 0) return;
  ++hold.held;
  // A wake with the hold still on waits again for the full patience. The first thread to time out
  // zeroes patienceMs, which ends the hold for the others too, though they notice only when their
  // own wait returns.
  while (hold.patienceMs != 0) {
    if (!SleepConditionVariableSRW(&hold.changed, &hold.lock, hold.patienceMs, 0) &&
        GetLastError() == ERROR_TIMEOUT) {
      hold.ranOut = true;
      hold.patienceMs = 0;
    }
  }
  --hold.held;
}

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

// Waits for the thread's end and takes the messages sent to this thread meanwhile.
void JoinTakingSentMessages(HANDLE thread) {
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
    if (woke != WAIT_OBJECT_0 + 1) return;  // ended, or the wait itself failed
    MSG msg;
    // PeekMessageW itself delivers sent messages to their window procedures, so msg needs no
    // dispatching, and posted messages stay queued.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace

void SPresentThread::HoldUpdatesForTest(DWORD patienceMs) {
  TestHold& hold = Hold();
  {
    LockHolder lock(hold.lock);
    hold.patienceMs = patienceMs;
  }
  WakeAllConditionVariable(&hold.changed);
}

int SPresentThread::HeldForTest() {
  TestHold& hold = Hold();
  LockHolder lock(hold.lock);
  return hold.held;
}

bool SPresentThread::HoldRanOutForTest() {
  TestHold& hold = Hold();
  LockHolder lock(hold.lock);
  return hold.ranOut;
}

void SPresentThread::Stop() {
  if (!thread_) return;
  {
    LockHolder hold(lock_);
    stopping_ = true;
  }
  WakeAllConditionVariable(&changed_);
  HoldUpdatesForTest(0);  // a test that failed while holding must not hang its teardown
  JoinTakingSentMessages(thread_);
  CloseHandle(thread_);
  thread_ = nullptr;
}

bool SPresentThread::Start(const SPresentRequest& request) {
  LockHolder hold(lock_);
  if (inHand_ || stopping_) return false;
  if (!thread_) {
    // The new thread blocks on lock_ in Serve until the request below is stored.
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
      // Checked instead of stopping_, so an update accepted before Stop is still carried out.
      if (!inHand_) return;
      request = request_;
    }
    PassTestHold();
    const bool shown = UpdateWindowPicture(request);
    {
      LockHolder hold(lock_);
      // Cleared before the message is posted, so its handler finds Busy() false and can call Start
      // at once.
      inHand_ = false;
    }
    PostMessageW(request.hwnd, request.doneMessage, shown ? TRUE : FALSE, 0);
  }
}

}  // namespace SOUI
