#include "stats/data_delivery.h"

#include <memory>

#include "build_settings.h"
#include "common/text.h"
#include "stats/delivery_worker.h"

namespace nivora {
namespace {

const wchar_t kWindowClass[] = L"DataDeliveryMsgWndClass";

HWND CreateDeliveryWindow(WNDPROC procedure) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);  // fails harmlessly when the class exists already
  return CreateWindowExW(0, kWindowClass, nullptr, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                         CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

DataDelivery& DataDelivery::Instance() {
  static DataDelivery delivery;
  return delivery;
}

DataDelivery::~DataDelivery() {
  if (window == nullptr) return;
  // A readiness message still on its way must not reach a destroyed delivery.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

bool DataDelivery::Start() {
  if (window != nullptr) return true;
  window = CreateDeliveryWindow(WindowProcedure);
  // Without a window readiness could never be announced: reports stay queued.
  if (window == nullptr) return true;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  workerThreadId = StartDeliveryWorker(window);
  return true;
}

bool DataDelivery::SendInstallReport(const std::string& body) {
  return Enqueue(ReportRecord{Utf8ToWide(NIVORA_STATS_URL), body});
}

bool DataDelivery::Enqueue(const ReportRecord& record) {
  queue.push_back(record);
  Flush();
  return true;
}

bool DataDelivery::Flush() {
  if (!ready || queue.empty()) return false;
  while (!queue.empty()) {
    auto copy = std::make_unique<ReportRecord>(queue.front());
    if (!PostThreadMessageW(workerThreadId, WM_DELIVERY_SEND,
                            reinterpret_cast<WPARAM>(copy.get()), 0)) {
      break;  // the worker is gone or its queue is full: keep the record, free the copy
    }
    copy.release();  // the worker owns it now
    queue.pop_front();
  }
  return true;
}

bool DataDelivery::Stop() {
  PostThreadMessageW(workerThreadId, WM_DELIVERY_QUIT, 0, 0);
  return true;
}

LRESULT CALLBACK DataDelivery::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  auto* delivery = reinterpret_cast<DataDelivery*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_DELIVERY_READY && delivery != nullptr) {
    delivery->ready = true;
    delivery->Flush();
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace nivora
