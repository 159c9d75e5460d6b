// Measures how long the user-interface thread takes to answer a posted message: a probe
// thread posts a stamped message to the main window every 10 ms, and a message hook on
// the UI thread notes, when the thread takes the message from its queue, how long it
// waited there. Only the longest wait, the message handled before it and the count are
// kept (no lock: the hook runs on the UI thread, which also reads the figures).
#ifndef NIVORA_BENCH_WIZARD_RESPONSIVENESS_PROBE_H
#define NIVORA_BENCH_WIZARD_RESPONSIVENESS_PROBE_H

#include <windows.h>

#include <atomic>

namespace nivora {

class ResponsivenessProbe {
 public:
  // Create on the UI thread: the hook watches the thread that creates the probe. The
  // figures of a stage stop when the UI thread takes endMessage for the main window
  // from its queue; the overall figures go on.
  ResponsivenessProbe(HWND mainWindow, UINT endMessage);
  ~ResponsivenessProbe();
  ResponsivenessProbe(const ResponsivenessProbe&) = delete;
  ResponsivenessProbe& operator=(const ResponsivenessProbe&) = delete;

  // Forgets what was measured so far (call on the UI thread).
  void Restart();
  // Until the end message.
  double LongestWaitMs() const { return stage_.longestWaitMs; }
  long long Answered() const { return stage_.answered; }
  // The message the UI thread took from its queue just before the longest wait ended:
  // the one whose handling kept the thread busy.
  UINT LongestWaitBehind() const { return stage_.longestBehind; }
  // When the longest wait ended, since the construction or the last Restart.
  double LongestWaitAtMs() const { return (stage_.longestAt - restartTicks_) / ticksPerMs_; }
  // Including what follows the end message.
  double OverallLongestWaitMs() const { return overall_.longestWaitMs; }
  UINT OverallLongestWaitBehind() const { return overall_.longestBehind; }
  // Until the end message: the longest time between two posts of the probe thread (10 ms
  // when nothing holds it up). Near the longest wait, the whole process, or the Wine server
  // every thread's messages go through, stood still, not the UI thread alone.
  double LongestPostGapMs() const;

 private:
  static unsigned __stdcall PostLoop(void* self);
  static LRESULT CALLBACK OnGetMessage(int code, WPARAM removal, LPARAM message);
  struct Figures {
    double longestWaitMs = 0;
    long long answered = 0;
    UINT longestBehind = 0;
    long long longestAt = 0;
    void Add(double waitMs, UINT behind, long long at);
  };
  void Note(const MSG& message);

  HWND mainWindow_;
  UINT endMessage_;
  UINT probeMessage_;
  HHOOK hook_ = nullptr;
  HANDLE thread_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<long long> longestGapTicks_{0};  // written by the probe thread
  long long stageGapTicks_ = 0;
  double ticksPerMs_ = 1;
  long long restartTicks_ = 0;
  UINT lastTaken_ = 0;
  bool ended_ = false;
  Figures stage_;
  Figures overall_;
};

}  // namespace nivora

#endif
