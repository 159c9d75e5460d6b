// The benchmark's stand-in for the wizard's main window: it counts the install service's
// WM_UI_* messages, received on the benchmark's main thread, and says when an awaited
// stage has ended.
#ifndef NIVORA_BENCH_COMMON_MAIN_WINDOW_STAND_IN_H
#define NIVORA_BENCH_COMMON_MAIN_WINDOW_STAND_IN_H

#include <windows.h>

#include <map>

#include "tests/support/ui_message_window.h"

namespace nivora {

// How an awaited stage ended.
enum class StageEnd { kSucceeded, kFailed, kTimedOut };

class MainWindowStandIn {
 public:
  MainWindowStandIn();
  MainWindowStandIn(const MainWindowStandIn&) = delete;
  MainWindowStandIn& operator=(const MainWindowStandIn&) = delete;

  HWND Handle() const { return window_.Handle(); }

  // Runs the message loop until `message` arrives (success), a WM_UI_* message reports
  // a failure (wParam 0 of a result or progress message), or the guard time has passed.
  StageEnd WaitFor(UINT message, unsigned guardSeconds);
  // WM_UI_* messages received so far, by number.
  const std::map<UINT, long long>& Counts() const { return counts_; }

 private:
  void Receive(const UiMessage& received);
  void End(StageEnd end);

  UINT awaited_ = 0;
  bool ended_ = false;
  StageEnd end_ = StageEnd::kTimedOut;
  std::map<UINT, long long> counts_;
  UiMessageWindow window_;  // after what it fills, so that it goes first
};

}  // namespace nivora

#endif
