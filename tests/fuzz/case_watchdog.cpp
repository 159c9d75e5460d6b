/*
 * A second thread checks the running case against the time bound, while signal handlers report a
 * crash. Begin publishes the case number and then its start time, End puts the idle mark back, and
 * Watch polls the two. The globals repeat number and suite name for the handler, which has no
 * object to ask. A hang ends the process with code 3, a crash with 128 plus the signal number.
 */
#include "case_watchdog.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace nivora {
namespace fuzz {
namespace {

// What a crash handler may read without locking: plain words, written before each case.
volatile std::sig_atomic_t g_watching = 0;
volatile uint64_t g_currentCase = 0;
const char* volatile g_currentSuite = "";

extern "C" void ReportCrashedCase(int signal) {
  // Between cases no case is to blame, so only the exit code tells of the crash: 139 for signal
  // 11.
  if (g_watching) {
    std::fprintf(stderr, "\nCRASH (signal %d) in %s case %llu\n", signal, g_currentSuite,
                 static_cast<unsigned long long>(g_currentCase));
    std::fflush(stderr);
  }
  std::_Exit(128 + signal);
}

void InstallCrashReport() {
  for (int signal : {SIGSEGV, SIGILL, SIGFPE, SIGABRT}) std::signal(signal, ReportCrashedCase);
}

constexpr std::chrono::seconds kLookEvery(1);

}  // namespace

CaseWatchdog::CaseWatchdog(std::string suite, std::chrono::seconds bound)
    : suite_(std::move(suite)), bound_(bound) {
  // Borrows the buffer of suite_, so the pointer is good only while this watchdog lives.
  g_currentSuite = suite_.c_str();
  InstallCrashReport();
  thread_ = std::thread(&CaseWatchdog::Watch, this);
}

CaseWatchdog::~CaseWatchdog() {
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  thread_.join();
  g_watching = 0;
}

int64_t CaseWatchdog::Now() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - created_).count();
}

void CaseWatchdog::Begin(uint64_t caseNumber) {
  caseNumber_.store(caseNumber, std::memory_order_relaxed);
  // Stored after the number and with release order: a thread that acquires this start time also
  // sees the number that belongs to it.
  startedAt_.store(Now(), std::memory_order_release);
  g_currentCase = caseNumber;
  g_watching = 1;
}

void CaseWatchdog::End() {
  startedAt_.store(kIdle, std::memory_order_release);
  g_watching = 0;
  if (++casesDone_ % 1000 == 0) {
    std::fprintf(stderr, "%s: %llu cases done (%lld s)\n", suite_.c_str(),
                 static_cast<unsigned long long>(casesDone_), static_cast<long long>(Now() / 1000));
  }
}

void CaseWatchdog::Watch() {
  const int64_t boundMs = std::chrono::duration_cast<std::chrono::milliseconds>(bound_).count();
  std::unique_lock<std::mutex> lock(stopMutex_);
  while (!stopSignal_.wait_for(lock, kLookEvery, [this] { return stopping_; })) {
    const int64_t started = startedAt_.load(std::memory_order_acquire);
    // With a bound of 60 s, a case begun at 5000 ms is reported by the first look at 65000 ms or
    // later.
    if (started == kIdle || Now() - started < boundMs) continue;
    // The case may have ended and another begun since the load: check it is the same run.
    const uint64_t watched = caseNumber_.load(std::memory_order_relaxed);
    if (startedAt_.load(std::memory_order_acquire) != started) continue;
    std::fprintf(stderr, "\nHANG: %s case %llu ran longer than %lld s\n", suite_.c_str(),
                 static_cast<unsigned long long>(watched), static_cast<long long>(bound_.count()));
    std::fflush(stderr);
    std::_Exit(3);
  }
}

}  // namespace fuzz
}  // namespace nivora
