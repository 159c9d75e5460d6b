/*
 * Keeps the period and last run of each timer by id, and finds those due by comparing them with
 * the time passed in; all times must come from the same clock.
 */
#include "kit/timer_clock.h"

namespace SOUI {

void STimerClock::Started(UINT_PTR id, UINT elapse, ULONGLONG now) { clocks_[id] = Clock{elapse, now}; }

void STimerClock::Stopped(UINT_PTR id) { clocks_.erase(id); }

// An unknown id is ignored, so a late run does not bring a stopped timer back.
void STimerClock::Ran(UINT_PTR id, ULONGLONG now) {
  auto it = clocks_.find(id);
  if (it != clocks_.end()) it->second.lastRun = now;
}

UINT STimerClock::ElapseOf(UINT_PTR id) const {
  auto it = clocks_.find(id);
  return it == clocks_.end() ? 0 : it->second.elapse;
}

std::vector<UINT_PTR> STimerClock::Overdue(ULONGLONG now) const {
  std::vector<UINT_PTR> due;
  for (const auto& entry : clocks_) {
    // Due exactly at the period: last run 1000, period 50, due from 1050.
    if (now - entry.second.lastRun >= entry.second.elapse) due.push_back(entry.first);
  }
  return due;
}

}  // namespace SOUI
