// When each timer of a host window last ran, so that timers starved by a busy queue can
// still run on time (see SHostWnd::RunOverdueTimers).
#ifndef NIVORA_KIT_TIMER_CLOCK_H
#define NIVORA_KIT_TIMER_CLOCK_H

#include <windows.h>

#include <map>
#include <vector>

namespace SOUI {

class STimerClock {
 public:
  // A timer was set (or set again): its period starts now.
  void Started(UINT_PTR id, UINT elapse, ULONGLONG now);
  void Stopped(UINT_PTR id);
  // The timer ran now (its WM_TIMER came or it was run as overdue).
  void Ran(UINT_PTR id, ULONGLONG now);
  bool Has(UINT_PTR id) const { return clocks_.count(id) != 0; }
  bool Empty() const { return clocks_.empty(); }
  UINT ElapseOf(UINT_PTR id) const;
  // The timers whose period has passed without a run, in id order.
  std::vector<UINT_PTR> Overdue(ULONGLONG now) const;

 private:
  struct Clock {
    UINT elapse;
    ULONGLONG lastRun;
  };
  std::map<UINT_PTR, Clock> clocks_;
};

}  // namespace SOUI

#endif
