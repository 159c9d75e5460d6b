// The per-case time bound of a mutation suite. A case that runs longer than the bound
// is a hang: the watchdog names the case and ends the test program with a failure, so
// the run never waits for ctest's own timeout and the case can be run again alone
// (NIVORA_FUZZ_CASE). A crash names the current case the same way. Every thousandth
// case a progress line goes to standard error.
//
// Begin and End only store two words: under Wine every lock hand-over or wake-up is a
// round trip to the wineserver, which ten thousand cases would pay twice each. The
// watching thread looks once a second instead, so a hang is named within bound + 1 s.
#ifndef NIVORA_TESTS_FUZZ_CASE_WATCHDOG_H
#define NIVORA_TESTS_FUZZ_CASE_WATCHDOG_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace nivora {
namespace fuzz {

class CaseWatchdog {
 public:
  CaseWatchdog(std::string suite, std::chrono::seconds bound);
  ~CaseWatchdog();
  CaseWatchdog(const CaseWatchdog&) = delete;
  CaseWatchdog& operator=(const CaseWatchdog&) = delete;

  void Begin(uint64_t caseNumber);
  void End();

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int64_t kIdle = -1;

  void Watch();
  int64_t Now() const;  // milliseconds since the watchdog was made

  const std::string suite_;
  const std::chrono::seconds bound_;
  const Clock::time_point created_ = Clock::now();
  std::atomic<uint64_t> caseNumber_{0};
  std::atomic<int64_t> startedAt_{kIdle};
  uint64_t casesDone_ = 0;
  std::mutex stopMutex_;  // only for ending the watching thread promptly
  std::condition_variable stopSignal_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace fuzz
}  // namespace nivora

#endif
