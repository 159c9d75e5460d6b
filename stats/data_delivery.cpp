#include "stats/data_delivery.h"

#include <memory>

#include "build_settings.h"
#include "common/message_window.h"
#include "common/text.h"
#include "stats/delivery_worker.h"

namespace nivora {
namespace {

const wchar_t kWindowClass[] = L"DataDeliveryMsgWndClass";

}  // namespace

DataDelivery& DataDelivery::Instance() {
  static DataDelivery delivery;
  return delivery;
}

bool DataDelivery::Start() {
  if (window_) return true;
  // A top-level window, never shown: a peer finds the running installer by its class.
  window_ = CreateMessageWindow(kWindowClass, WindowProcedure, this,
                                MessageWindowKind::kHiddenTopLevel);
  // Without a window readiness could never be announced: reports stay queued.
  if (!window_) return true;
  workerThreadId_ = StartDeliveryWorker(window_.Get());
  return true;
}

bool DataDelivery::SendInstallReport(const std::string& body) {
  return Enqueue(ReportRecord{Utf8ToWide(NIVORA_STATS_URL), body});
}

bool DataDelivery::Enqueue(const ReportRecord& record) {
  queue_.push_back(record);
  Flush();
  return true;
}

bool DataDelivery::Flush() {
  if (!ready_ || queue_.empty()) return false;
  while (!queue_.empty()) {
    // A copy is posted so that the queued record is still intact if posting fails; it leaves the
    // queue only once the worker owns the copy.
    auto copy = std::make_unique<ReportRecord>(queue_.front());
    if (!PostThreadMessageW(workerThreadId_, WM_DELIVERY_SEND,
                            reinterpret_cast<WPARAM>(copy.get()), 0)) {
      break;  // the worker is gone or its queue is full: keep the record, free the copy
    }
    copy.release();  // the worker owns it now
    queue_.pop_front();
  }
  return true;
}

bool DataDelivery::Stop() {
  // This only posts the request and does not wait for the worker to leave.
  PostThreadMessageW(workerThreadId_, WM_DELIVERY_QUIT, 0, 0);
  return true;
}

LRESULT CALLBACK DataDelivery::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  auto* delivery = MessageWindowOwner<DataDelivery>(window);
  // A top-level window also hears other programs' broadcasts: a stray readiness only makes
  // Flush try early, and a record the worker cannot take yet stays queued.
  if (message == WM_DELIVERY_READY && delivery != nullptr) {
    delivery->ready_ = true;
    delivery->Flush();
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace nivora
