// The statistics worker thread: posts each report it receives, one at a time.
#ifndef NIVORA_STATS_DELIVERY_WORKER_H
#define NIVORA_STATS_DELIVERY_WORKER_H

#include <windows.h>

namespace nivora {

// Starts the worker, which announces WM_DELIVERY_READY to readyWindow once it can
// receive thread messages. The thread is never joined. Returns its id, 0 when it
// could not be started.
DWORD StartDeliveryWorker(HWND readyWindow);

}  // namespace nivora

#endif
