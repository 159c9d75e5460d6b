// UpdateLayeredWindow on a thread of its own (kit-internal). Under Wine the call waits for
// the wine server and the X server: 2 to 57 ms on a busy machine. Made on the window's
// thread, it held up every message queued behind it, the user's clicks and the animations'
// timers among them, for that long.
//
// The window's thread never waits for this one while it handles a message: Windows may send
// the window's thread a message from within the update (undocumented either way), which a
// waiting thread would never take. It asks Busy() instead and goes on once the thread's
// message has come.
#ifndef NIVORA_KIT_PRESENT_THREAD_H
#define NIVORA_KIT_PRESENT_THREAD_H

#include <windows.h>

namespace SOUI {

// One update of a layered window that keeps its place and size: `source` (a memory DC with
// the window's whole picture, premultiplied) shown in the rectangle `dirty`.
struct SPresentRequest {
  HWND hwnd = nullptr;
  HDC source = nullptr;
  RECT dirty{};
  UINT doneMessage = 0;  // posted to hwnd once done; wParam TRUE when the window shows it
};

class SPresentThread {
 public:
  SPresentThread() = default;
  ~SPresentThread() { Stop(); }
  SPresentThread(const SPresentThread&) = delete;
  SPresentThread& operator=(const SPresentThread&) = delete;

  // Hands the update to the thread (started on first use). False when an update is still in
  // hand, the thread was stopped or could not be started: the caller updates the window
  // itself then.
  bool Start(const SPresentRequest& request);
  // Whether an update is in hand; the source DC is the thread's until it is not.
  bool Busy() const;
  // Lets the thread finish the update in hand and end; for tearing down, once the window is
  // gone. Messages sent to this thread meanwhile are taken, so an update that sends one
  // still ends.
  void Stop();

  // For tests: while held, the thread stops before each update with the update in hand
  // (Busy() stays true), as a slow X server would hold it. A hold ends when a test lets it go
  // (patienceMs 0), when Stop is called, or after patienceMs, a guard against a test that
  // would hang: HoldRanOutForTest then tells that the thread went on by itself.
  // HeldForTest tells how many updates wait in the hold now.
  static void HoldUpdatesForTest(DWORD patienceMs);
  static int HeldForTest();
  static bool HoldRanOutForTest();

 private:
  static unsigned __stdcall ThreadMain(void* self);
  void Serve();

  mutable SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
  HANDLE thread_ = nullptr;
  bool inHand_ = false;
  bool stopping_ = false;
  SPresentRequest request_;
};

}  // namespace SOUI

#endif
