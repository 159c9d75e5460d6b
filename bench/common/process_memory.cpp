/*
 * Asks Windows for this process's memory counters and picks the highest working set so far, not
 * the present one.
 */
#include "bench/common/process_memory.h"

#include <windows.h>
#include <psapi.h>

namespace nivora {

size_t PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return 0;
  return counters.PeakWorkingSetSize;
}

}  // namespace nivora
