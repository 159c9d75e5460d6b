/*
 * Counts live sessions so that GDI+ starts with the first and stops with the last.
 */
#include "kit/gdiplus_session.h"

#include <vector>

namespace SOUI {
namespace {

int g_sessions = 0;
ULONG_PTR g_token = 0;
bool g_started = false;

std::vector<void (*)()>& Cleanups() {
  static std::vector<void (*)()> cleanups;
  return cleanups;
}

}  // namespace

GdiplusSession::GdiplusSession() {
  if (g_sessions++ == 0) {
    Gdiplus::GdiplusStartupInput input;
    // After a failed start, sessions that overlap this one are not Ok either; the next try comes
    // when the count has gone back to zero.
    g_started = Gdiplus::GdiplusStartup(&g_token, &input, nullptr) == Gdiplus::Ok;
  }
  ok_ = g_started;
}

GdiplusSession::~GdiplusSession() {
  if (--g_sessions > 0) return;
  for (auto cleanup : Cleanups()) cleanup();
  if (g_started) Gdiplus::GdiplusShutdown(g_token);
  g_started = false;
}

bool GdiplusSession::Active() { return g_sessions > 0 && g_started; }

void GdiplusSession::AddCleanup(void (*cleanup)()) {
  // The list outlives a shutdown, so a cleanup registered again after a restart must not be added
  // twice.
  for (auto c : Cleanups()) {
    if (c == cleanup) return;
  }
  Cleanups().push_back(cleanup);
}

}  // namespace SOUI
