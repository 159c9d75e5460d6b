// UpdateLayeredWindow on a thread of its own (kit-internal). Under Wine the call waits for
// the wine server and the X server: 2 to 57 ms on a busy machine. Made on the window's
// thread, it held up every message queued behind it, the user's clicks and the animations'
// timers among them, for that long.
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
  ~SPresentThread();  // the update in hand is finished first
  SPresentThread(const SPresentThread&) = delete;
  SPresentThread& operator=(const SPresentThread&) = delete;

  // Hands the update to the thread (started on first use). False when an update is still in
  // hand or no thread could be started: the caller updates the window itself then.
  bool Start(const SPresentRequest& request);
  // Whether an update is in hand; the source DC is the thread's until it is not.
  bool Busy() const;
  // Returns once no update is in hand.
  void WaitIdle();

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
