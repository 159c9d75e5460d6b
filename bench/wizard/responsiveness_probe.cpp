/*
 * Each probe message carries the performance-counter tick of its posting, so a wait is the tick at
 * its removal from the queue minus the tick it brings. PostLoop runs on its own thread and shares
 * only two changing values with the UI thread, both atomic: the stop flag and the longest gap.
 * OnGetMessage passes removed messages to Note, which feeds the stage figures until the end
 * message and the overall figures throughout.
 */
#include "bench/wizard/responsiveness_probe.h"

#include <process.h>

namespace nivora {
namespace {

constexpr DWORD kSamplingMs = 10;
ResponsivenessProbe* g_probe = nullptr;  // the hook procedure has no context argument

long long Now() {
  LARGE_INTEGER ticks;
  QueryPerformanceCounter(&ticks);
  return ticks.QuadPart;
}

}  // namespace

ResponsivenessProbe::ResponsivenessProbe(HWND mainWindow, UINT endMessage)
    : mainWindow_(mainWindow),
      endMessage_(endMessage),
      probeMessage_(RegisterWindowMessageW(L"NivoraBenchResponsivenessProbe")) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  // Ticks per second over 1000: at 10 MHz this is 10000, so 25000 ticks read as 2.5 ms.
  ticksPerMs_ = frequency.QuadPart / 1000.0;
  restartTicks_ = Now();
  g_probe = this;
  hook_ = SetWindowsHookExW(WH_GETMESSAGE, OnGetMessage, nullptr, GetCurrentThreadId());
  // Started last: the loop reads the window and message number set above, and the hook should be
  // in place before the first stamp.
  thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, PostLoop, this, 0, nullptr));
}

ResponsivenessProbe::~ResponsivenessProbe() {
  stop_ = true;
  if (thread_ != nullptr) {
    // The loop uses this object's members, so it must have ended before they go.
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  g_probe = nullptr;
}

void ResponsivenessProbe::Restart() {
  stage_ = Figures();
  overall_ = Figures();
  ended_ = false;
  longestGapTicks_ = 0;
  restartTicks_ = Now();
}

double ResponsivenessProbe::LongestPostGapMs() const {
  return (ended_ ? stageGapTicks_ : longestGapTicks_.load()) / ticksPerMs_;
}

void ResponsivenessProbe::Figures::Add(double waitMs, UINT behind, long long at) {
  ++answered;
  if (waitMs <= longestWaitMs) return;
  longestWaitMs = waitMs;
  longestBehind = behind;
  longestAt = at;
}

unsigned __stdcall ResponsivenessProbe::PostLoop(void* argument) {
  auto* self = static_cast<ResponsivenessProbe*>(argument);
  long long previous = 0;
  while (!self->stop_) {
    const long long now = Now();
    if (previous != 0 && now - previous > self->longestGapTicks_.load()) self->longestGapTicks_ = now - previous;
    previous = now;
    // The stamp travels in both parameters: 64 bits on either target.
    const unsigned long long stamp = static_cast<unsigned long long>(now);
    PostMessageW(self->mainWindow_, self->probeMessage_, static_cast<WPARAM>(stamp >> 32),
                 static_cast<LPARAM>(stamp & 0xFFFFFFFFull));
    Sleep(kSamplingMs);
  }
  return 0;
}

LRESULT CALLBACK ResponsivenessProbe::OnGetMessage(int code, WPARAM removal, LPARAM message) {
  // A peek that leaves its message in the queue is skipped, or the same message would be counted
  // again on removal.
  if (code == HC_ACTION && removal == PM_REMOVE && g_probe != nullptr) {
    g_probe->Note(*reinterpret_cast<const MSG*>(message));
  }
  return CallNextHookEx(nullptr, code, removal, message);
}

void ResponsivenessProbe::Note(const MSG& message) {
  if (message.hwnd == mainWindow_ && message.message == endMessage_ && !ended_) {
    ended_ = true;
    stageGapTicks_ = longestGapTicks_.load();
  }
  if (message.message != probeMessage_ || message.hwnd != mainWindow_) {
    // Probes are not recorded here, so several probes queued behind one slow message all name that
    // message.
    lastTaken_ = message.message;
    return;
  }
  // Tick 0x100000002 arrives as 1 and 2. The mask drops the sign extension of a 32-bit lParam
  // whose top bit is set.
  const unsigned long long stamp = (static_cast<unsigned long long>(message.wParam) << 32) |
                                   (static_cast<unsigned long long>(message.lParam) & 0xFFFFFFFFull);
  const long long now = Now();
  const double waitMs = (now - static_cast<long long>(stamp)) / ticksPerMs_;
  if (!ended_) stage_.Add(waitMs, lastTaken_, now);
  overall_.Add(waitMs, lastTaken_, now);
}

}  // namespace nivora
