/*
 * A sampler thread files each memory reading under the page shown at that moment, and Print writes
 * the peak of each page. While it runs, the page number crosses threads through an atomic, but
 * peaks_ has no lock, so Stop has to join the thread before Print reads the map. If the thread
 * never started, thread_ is null and Print writes nothing.
 */
#include "bench/wizard/memory_timeline.h"

#include <process.h>
#include <psapi.h>

#include <cstdlib>

namespace nivora {
namespace {

constexpr DWORD kSampleMs = 10;

}  // namespace

MemoryTimeline::MemoryTimeline() {
  if (std::getenv("NIVORA_BENCH_MEMORY_TIMELINE") == nullptr) return;
  QueryPerformanceFrequency(&frequency_);
  QueryPerformanceCounter(&start_);
  stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (stop_ == nullptr) return;
  thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &MemoryTimeline::Run, this, 0, nullptr));
}

MemoryTimeline::~MemoryTimeline() {
  // The thread waits on stop_, so it must have ended before the handle is closed.
  Stop();
  if (stop_ != nullptr) CloseHandle(stop_);
}

unsigned __stdcall MemoryTimeline::Run(void* self) {
  auto* timeline = static_cast<MemoryTimeline*>(self);
  // Takes one sample even if stopped at once; any wait result but a timeout ends the loop.
  do {
    timeline->Sample();
  } while (WaitForSingleObject(timeline->stop_, kSampleMs) == WAIT_TIMEOUT);
  return 0;
}

void MemoryTimeline::Sample() {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof(counters);
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof(counters))) {
    return;
  }
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const double ms = 1000.0 * static_cast<double>(now.QuadPart - start_.QuadPart) / static_cast<double>(frequency_.QuadPart);
  PagePeak& peak = peaks_[page_.load()];
  if (peak.firstMs < 0) peak.firstMs = ms;
  // The private bytes are those at the working set's peak, not their own highest: readings of
  // 50/30 then 48/35 keep 50 and 30.
  if (counters.WorkingSetSize > peak.workingSet) {
    peak.workingSet = counters.WorkingSetSize;
    peak.privateBytes = counters.PrivateUsage;
    peak.atMs = ms;
  }
}

void MemoryTimeline::Stop() {
  if (thread_ == nullptr) return;
  SetEvent(stop_);
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
}

void MemoryTimeline::Print(FILE* out) {
  if (thread_ == nullptr) return;
  Stop();
  for (const auto& entry : peaks_) {
    const PagePeak& p = entry.second;
    std::fprintf(out, "memory_page page=%d from_ms=%.0f peak_working_set_kib=%zu at_ms=%.0f private_kib=%zu\n",
                 entry.first, p.firstMs, p.workingSet / 1024, p.atMs, p.privateBytes / 1024);
  }
}

}  // namespace nivora
