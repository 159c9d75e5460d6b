/*
 * Queues the messages its window receives while the test thread pumps, so waiting here means
 * pumping until the queue holds a match. WaitUntil leaves the match in the queue, WaitFor removes
 * the oldest one, and TakeReceived empties it.
 */
#include "ui_window_probe.h"

#include <algorithm>
#include <utility>

#include "support/message_pump.h"

namespace nivora {
namespace {

// Only a safety net so that a lost message fails the test instead of hanging it.
constexpr DWORD kGuardMilliseconds = 120000;

}  // namespace

UiWindowProbe::UiWindowProbe()
    : window_(L"engine test main window",
              [this](UiMessage message) { received_.push_back(std::move(message)); }) {}

// Messages still waiting are dispatched while window_ and received_ exist.
UiWindowProbe::~UiWindowProbe() { PumpPending(); }

void UiWindowProbe::PumpPending() { testenv::PumpPending(); }

bool UiWindowProbe::WaitUntil(const std::function<bool(const UiMessage&)>& ends) {
  return testenv::PumpUntil(
      [&] { return std::any_of(received_.begin(), received_.end(), ends); }, kGuardMilliseconds);
}

UiMessage UiWindowProbe::WaitFor(UINT message) {
  auto matches = [message](const UiMessage& m) { return m.message == message; };
  WaitUntil(matches);
  auto found = std::find_if(received_.begin(), received_.end(), matches);
  // The guard time ran out, so the caller's check of the message number fails.
  if (found == received_.end()) return UiMessage();
  UiMessage result = *found;
  received_.erase(found);
  return result;
}

std::deque<UiMessage> UiWindowProbe::TakeReceived() {
  std::deque<UiMessage> taken;
  taken.swap(received_);
  return taken;
}

}  // namespace nivora
