/*
 * Holds the process-wide sums and adds each timer's elapsed milliseconds to its sum on
 * destruction.
 */
#include "kit/work_meter.h"

namespace SOUI {

SKitWork& KitWork() {
  static SKitWork work;
  return work;
}

SKitWorkTimer::~SKitWorkTimer() {
  // The counter's frequency is fixed while the system runs, so it is queried once.
  static const double ticksPerMs = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart / 1000.0;
  }();
  LARGE_INTEGER end;
  QueryPerformanceCounter(&end);
  sum_ += (end.QuadPart - start_.QuadPart) / ticksPerMs;
}

}  // namespace SOUI
