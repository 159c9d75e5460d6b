// Where the wizard's memory peaks: with NIVORA_BENCH_MEMORY_TIMELINE set, a thread samples the
// process's working set and private bytes every few milliseconds and notes the page shown, so
// that the peak can be put down to a page (start, modules, folders, install, complete). Prints
// "memory_page ..." lines: the highest working set on each page and when it came.
#ifndef NIVORA_BENCH_WIZARD_MEMORY_TIMELINE_H
#define NIVORA_BENCH_WIZARD_MEMORY_TIMELINE_H

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <map>

namespace nivora {

class MemoryTimeline {
 public:
  // Samples only when the environment asks for it; otherwise every call does nothing.
  MemoryTimeline();
  ~MemoryTimeline();
  MemoryTimeline(const MemoryTimeline&) = delete;
  MemoryTimeline& operator=(const MemoryTimeline&) = delete;

  // The page shown from now on (any thread).
  void SetPage(int page) { page_.store(page); }
  // Stops sampling and prints the figures.
  void Print(FILE* out);

 private:
  struct PagePeak {
    size_t workingSet = 0;
    size_t privateBytes = 0;
    double atMs = 0;
    double firstMs = -1;
  };
  static unsigned __stdcall Run(void* self);
  void Sample();
  void Stop();

  HANDLE thread_ = nullptr;
  HANDLE stop_ = nullptr;
  std::atomic<int> page_{-1};
  LARGE_INTEGER start_{};
  LARGE_INTEGER frequency_{};
  std::map<int, PagePeak> peaks_;  // the sampler's until Stop
};

}  // namespace nivora

#endif
