#include "stats/delivery_worker.h"

#include <process.h>

#include <memory>

#include "common/handles.h"
#include "net/http_post_json.h"
#include "stats/delivery_messages.h"

namespace nivora {
namespace {

void SendReport(WPARAM recordCell) {
  std::unique_ptr<ReportRecord> record(reinterpret_cast<ReportRecord*>(recordCell));
  if (!record) return;
  // Nothing is reported back: a lost report is simply lost.
  HttpPostJson(record->url, record->body).Perform();
}

// Records posted but not sent when the worker leaves are freed, not leaked.
void DropWaitingReports() {
  MSG message;
  while (PeekMessageW(&message, nullptr, WM_DELIVERY_SEND, WM_DELIVERY_SEND, PM_REMOVE)) {
    delete reinterpret_cast<ReportRecord*>(message.wParam);
  }
}

unsigned __stdcall DeliveryWorker(void* windowCell) {
  std::unique_ptr<HWND> cell(static_cast<HWND*>(windowCell));
  if (!cell) return 0;
  // Thread messages posted before the thread has a queue are lost, so the queue is made
  // before readiness is announced.
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  PostMessageW(*cell, WM_DELIVERY_READY, 0, 0);
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_DELIVERY_SEND) SendReport(message.wParam);
    if (message.message == WM_DELIVERY_QUIT) break;
  }
  DropWaitingReports();
  return 0;
}

}  // namespace

DWORD StartDeliveryWorker(HWND readyWindow) {
  auto cell = std::make_unique<HWND>(readyWindow);
  unsigned threadId = 0;
  UniqueHandle thread(reinterpret_cast<HANDLE>(
      _beginthreadex(nullptr, 0, DeliveryWorker, cell.get(), 0, &threadId)));
  if (!thread) return 0;
  cell.release();  // the worker owns it now
  return threadId;
}

}  // namespace nivora
