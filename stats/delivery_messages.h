// Messages between the statistics delivery's UI-thread side and its worker thread.
#ifndef NIVORA_STATS_DELIVERY_MESSAGES_H
#define NIVORA_STATS_DELIVERY_MESSAGES_H

#include <windows.h>

#include <string>

namespace nivora {

// One report: where it goes and the UTF-8 JSON text that is posted.
struct ReportRecord {
  std::wstring url;
  std::string body;
};

// Worker -> hidden window: the worker's message queue exists, records may be posted.
constexpr UINT WM_DELIVERY_READY = WM_USER + 1;
// UI thread -> worker (thread message): wParam is a heap ReportRecord the worker owns.
constexpr UINT WM_DELIVERY_SEND = WM_USER + 2;
// Any thread -> worker (thread message): leave the message loop.
constexpr UINT WM_DELIVERY_QUIT = WM_USER + 3;

}  // namespace nivora

#endif
