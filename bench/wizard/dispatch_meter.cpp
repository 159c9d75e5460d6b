/*
 * Wraps DispatchMessageW with a clock and a before-and-after reading of the kit's work counters,
 * and files the result three ways: in totals per message, in a ring of the latest dispatches and
 * in a list of the slowest. A probe message is measured before its own dispatch, so the ring
 * copied at a new longest wait holds just what ran ahead of it. The end message switches later
 * probes from stage_ to after_, until Restart clears everything.
 */
#include "bench/wizard/dispatch_meter.h"

#include <algorithm>

namespace nivora {
namespace {

constexpr size_t kKeptRecords = 25;
constexpr size_t kRecentRecords = 40;

// The kit's counters are running sums, so subtracting two readings gives the work done between
// them.
SOUI::SKitWork Difference(const SOUI::SKitWork& after, const SOUI::SKitWork& before) {
  SOUI::SKitWork d;
  d.drawMs = after.drawMs - before.drawMs;
  d.presentMs = after.presentMs - before.presentMs;
  d.textMs = after.textMs - before.textMs;
  d.textLayers = after.textLayers - before.textLayers;
  d.pictureTakeMs = after.pictureTakeMs - before.pictureTakeMs;
  d.picturesTaken = after.picturesTaken - before.picturesTaken;
  d.renders = after.renders - before.renders;
  return d;
}

}  // namespace

DispatchMeter::DispatchMeter(std::function<int()> page, UINT probeMessage, UINT endMessage)
    : page_(std::move(page)), probeMessage_(probeMessage), endMessage_(endMessage) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  // Has to be set before the first NowMs, which divides by it. A counter of 10,000,000 ticks per
  // second gives 10,000 ticks per ms.
  ticksPerMs_ = frequency.QuadPart / 1000.0;
  startMs_ = NowMs();
}

double DispatchMeter::NowMs() const {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart / ticksPerMs_;
}

void DispatchMeter::Restart() {
  startMs_ = NowMs();
  slowest_.clear();
  totals_.clear();
  recent_.clear();
  // Goes back to 0 with the emptied ring: a leftover index would name the wrong record as the
  // oldest once the ring is full again.
  recentNext_ = 0;
  ended_ = false;
  stage_ = Longest();
  after_ = Longest();
}

void DispatchMeter::NoteProbe(const MSG& message) {
  // The low half is masked because a negative lParam would sign-extend over the high half. With
  // wParam 2 and lParam 5 the stamp is 2 * 2^32 + 5 = 8589934597 ticks, on the same counter as
  // NowMs.
  const unsigned long long stamp = (static_cast<unsigned long long>(message.wParam) << 32) |
                                   (static_cast<unsigned long long>(message.lParam) & 0xFFFFFFFFull);
  const double waitMs = NowMs() - static_cast<double>(stamp) / ticksPerMs_;
  Longest& longest = ended_ ? after_ : stage_;
  if (waitMs <= longest.waitMs) return;
  longest.waitMs = waitMs;
  longest.before.clear();
  // Until the ring is full recentNext_ is 0 and the records are already in order. Once full it
  // points at the oldest: from 3, the copy takes 3 to 39, then 0 to 2.
  for (size_t i = 0; i < recent_.size(); ++i) longest.before.push_back(recent_[(recentNext_ + i) % recent_.size()]);
}

void DispatchMeter::Dispatch(const MSG& message) {
  if (message.message == probeMessage_) NoteProbe(message);
  if (message.message == endMessage_) ended_ = true;
  const SOUI::SKitWork before = SOUI::KitWork();
  // Read before the dispatch, since handling the message may change the page.
  const int page = page_();
  const double start = NowMs();
  DispatchMessageW(&message);
  const double ms = NowMs() - start;
  Totals& totals = totals_[message.message];
  ++totals.count;
  totals.ms += ms;
  totals.longestMs = std::max(totals.longestMs, ms);
  totals.each.push_back(static_cast<float>(ms));
  Record record{start - startMs_, ms, message.message, message.wParam, page, Difference(SOUI::KitWork(), before)};
  if (recent_.size() < kRecentRecords) {
    recent_.push_back(record);
  } else {
    recent_[recentNext_] = record;
    recentNext_ = (recentNext_ + 1) % kRecentRecords;
  }
  // A full list ignores a dispatch no longer than its shortest, so on a tie the earlier record
  // stays.
  if (slowest_.size() == kKeptRecords && ms <= slowest_.back().ms) return;
  // The reversed comparison keeps the longest first and puts equals after each other: a new 5 goes
  // into 9, 5, 2 just before the 2.
  auto at = std::upper_bound(slowest_.begin(), slowest_.end(), record,
                             [](const Record& a, const Record& b) { return a.ms > b.ms; });
  slowest_.insert(at, record);
  if (slowest_.size() > kKeptRecords) slowest_.pop_back();
}

void DispatchMeter::Print(FILE* out) const {
  std::fprintf(out, "dispatch_longest_wait_ms=%.1f, the dispatches before it:\n", stage_.waitMs);
  for (const Record& r : stage_.before) PrintRecord(out, "before_longest", r);
  std::fprintf(out, "dispatch_longest_wait_after_end_ms=%.1f, the dispatches before it:\n", after_.waitMs);
  for (const Record& r : after_.before) PrintRecord(out, "before_longest_after_end", r);
  for (const Record& r : slowest_) PrintRecord(out, "slowest", r);
  for (const auto& entry : totals_) {
    // Each entry has at least one time, so both indexes are in range: 20 times give sorted[10] and
    // sorted[18], a single one gives sorted[0] twice.
    std::vector<float> sorted = entry.second.each;
    std::sort(sorted.begin(), sorted.end());
    std::fprintf(out, "dispatch_total msg=0x%X count=%lld ms=%.1f median_ms=%.1f p90_ms=%.1f longest_ms=%.1f\n",
                 entry.first, entry.second.count, entry.second.ms, sorted[sorted.size() / 2],
                 sorted[sorted.size() * 9 / 10], entry.second.longestMs);
  }
}

void DispatchMeter::PrintRecord(FILE* out, const char* kind, const Record& r) {
    std::fprintf(out,
                 "dispatch %s at_ms=%.0f ms=%.1f msg=0x%X wparam=0x%llX page=%d renders=%lld draw_ms=%.1f "
                 "present_ms=%.1f text_layers=%lld text_ms=%.1f pictures_taken=%lld take_ms=%.1f\n", kind,
                 r.atMs, r.ms, r.message, static_cast<unsigned long long>(r.wParam), r.page, r.work.renders,
                 r.work.drawMs, r.work.presentMs, r.work.textLayers, r.work.textMs, r.work.picturesTaken,
                 r.work.pictureTakeMs);
}

}  // namespace nivora
