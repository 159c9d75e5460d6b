// The figure every benchmark program reports about its own memory.
#ifndef NIVORA_BENCH_COMMON_PROCESS_MEMORY_H
#define NIVORA_BENCH_COMMON_PROCESS_MEMORY_H

#include <cstddef>

namespace nivora {

// Peak working set of the current process in bytes; 0 when the system does not say.
size_t PeakWorkingSet();

}  // namespace nivora

#endif
