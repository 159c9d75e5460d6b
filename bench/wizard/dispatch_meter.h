// Times every message the benchmark's loop dispatches on the UI thread and what the kit did
// inside it (drawing, presenting, text layers, pictures taken), so that a long wait of the
// probe can be put down to a message and a step. Keeps the slowest dispatches and a count
// per message; prints them as "dispatch ..." lines.
#ifndef NIVORA_BENCH_WIZARD_DISPATCH_METER_H
#define NIVORA_BENCH_WIZARD_DISPATCH_METER_H

#include <windows.h>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "kit/work_meter.h"

namespace nivora {

class DispatchMeter {
 public:
  // page() names the page shown, for the records. A message probeMessage carries the
  // probe's stamp (wParam high, lParam low 32 bits): the dispatches before its longest wait
  // are kept as well, up to endMessage and after it.
  DispatchMeter(std::function<int()> page, UINT probeMessage, UINT endMessage);

  // Dispatches the message and notes how long it took.
  void Dispatch(const MSG& message);
  void Restart();
  void Print(FILE* out) const;

 private:
  struct Record {
    double atMs;
    double ms;
    UINT message;
    WPARAM wParam;
    int page;
    SOUI::SKitWork work;  // the kit's share of it
  };
  struct Totals {
    long long count = 0;
    double ms = 0;
    double longestMs = 0;
    std::vector<float> each;  // for the median and the 90th percentile
  };
  double NowMs() const;
  void NoteProbe(const MSG& message);
  static void PrintRecord(FILE* out, const char* kind, const Record& r);

  std::function<int()> page_;
  double ticksPerMs_ = 1;
  double startMs_ = 0;
  std::vector<Record> slowest_;  // sorted, longest first
  std::map<UINT, Totals> totals_;
  UINT probeMessage_;
  double ticks_ = 0;  // of the counter, per the stamp's clock
  std::vector<Record> recent_;  // ring of the latest dispatches
  size_t recentNext_ = 0;
  UINT endMessage_;
  bool ended_ = false;
  struct Longest {
    double waitMs = 0;
    std::vector<Record> before;  // the ring when the longest wait ended, oldest first
  };
  Longest stage_;  // up to the end message
  Longest after_;
};

}  // namespace nivora

#endif
