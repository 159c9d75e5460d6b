// Background delivery of install reports: a queue on the UI thread that hands each
// report to a worker thread, which posts it. Nothing on the UI thread waits for the
// network, and nobody learns whether a report arrived.
#ifndef NIVORA_STATS_DATA_DELIVERY_H
#define NIVORA_STATS_DATA_DELIVERY_H

#include <windows.h>

#include <list>
#include <string>

#include "common/handles.h"
#include "stats/delivery_messages.h"

namespace nivora {

// Every operation but Stop runs on the UI thread, the one that called Start; the queue
// needs no lock because the worker only ever sees records inside its own thread messages.
class DataDelivery {
 public:
  // The process-wide delivery.
  static DataDelivery& Instance();

  // The installer uses Instance() alone; separate instances let tests start afresh.
  DataDelivery() = default;
  DataDelivery(const DataDelivery&) = delete;
  DataDelivery& operator=(const DataDelivery&) = delete;

  // Creates the hidden top-level window "DataDeliveryMsgWndClass" on this thread and
  // starts the worker. Reports queue up until the worker's readiness reaches the window
  // through this thread's message loop. A second call does nothing. Always true.
  bool Start();
  // Queues the report body for the install-report address fixed at build time
  // (NIVORA_STATS_URL).
  bool SendInstallReport(const std::string& body);
  // Appends the record to the queue and flushes. Always true.
  bool Enqueue(const ReportRecord& record);
  // Hands every queued record to the worker, oldest first. False when the worker is
  // not ready or nothing is queued. A record the worker cannot take stays queued.
  bool Flush();
  // Tells the worker to leave (from any thread); reports posted to it and not yet sent
  // are dropped. The installer never calls it: the worker ends with the process.
  bool Stop();

  // The hidden window; null before Start.
  HWND Window() const { return window_.Get(); }
  // 0 before Start, or when the worker could not be started.
  DWORD WorkerThreadId() const { return workerThreadId_; }
  // Whether the worker's readiness has reached the window.
  bool IsReady() const { return ready_; }
  // The records not yet handed to the worker, oldest first.
  const std::list<ReportRecord>& Queued() const { return queue_; }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam);

  DWORD workerThreadId_ = 0;
  bool ready_ = false;
  std::list<ReportRecord> queue_;  // oldest first
  // Declared last so that it goes first: the holder detaches this delivery and destroys
  // the window before the queue a late readiness would flush.
  UniqueWindow window_;
};

}  // namespace nivora

#endif
