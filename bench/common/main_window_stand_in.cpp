#include "bench/common/main_window_stand_in.h"

#include "engine/service_messages.h"
#include "tests/support/message_pump.h"

namespace nivora {

MainWindowStandIn::MainWindowStandIn()
    : window_(L"benchmark main window", [this](UiMessage message) { Receive(message); }) {}

// The record a message carries is freed when the message goes: only its number counts.
void MainWindowStandIn::Receive(const UiMessage& received) {
  ++counts_[received.message];
  // The manifest result and the download and extraction reports say "failed" with
  // wParam 0; the migration report and the end of the installation always carry 0.
  const bool failed = received.wParam == 0 && (received.message == WM_UI_MANIFEST_RESULT ||
                                               received.message == WM_UI_DOWNLOAD_PROGRESS ||
                                               received.message == WM_UI_EXTRACT_PROGRESS);
  if (failed) {
    End(StageEnd::kFailed);
  } else if (received.message == awaited_) {
    End(StageEnd::kSucceeded);
  }
}

void MainWindowStandIn::End(StageEnd end) {
  if (ended_) return;
  ended_ = true;
  end_ = end;
}

StageEnd MainWindowStandIn::WaitFor(UINT message, unsigned guardSeconds) {
  awaited_ = message;
  ended_ = false;
  end_ = StageEnd::kTimedOut;
  testenv::PumpUntil([this] { return ended_; }, guardSeconds * 1000u);
  return end_;
}

}  // namespace nivora
