// Time the UI thread spends in the kit's costly steps, added up since the process started, so
// that a benchmark can tell which step a slow message was spent in (compare two readings).
// Kept on the UI thread only; reading it costs nothing, a step costs two counter reads.
#ifndef NIVORA_KIT_WORK_METER_H
#define NIVORA_KIT_WORK_METER_H

#include <windows.h>

namespace SOUI {

struct SKitWork {
  double drawMs = 0;        // the window tree drawn into the render target
  double presentMs = 0;     // the changed pixels handed to the window
  double textMs = 0;        // text layers drawn by GDI+ (not taken from the cache)
  long long textLayers = 0;
  double pictureTakeMs = 0;  // pictures taken from the decoder worker, or decoded here
  long long picturesTaken = 0;
  long long renders = 0;
};

SKitWork& KitWork();

// Adds the time from its construction to its destruction to one of the sums above.
class SKitWorkTimer {
 public:
  explicit SKitWorkTimer(double& sum) : sum_(sum) { QueryPerformanceCounter(&start_); }
  ~SKitWorkTimer();
  SKitWorkTimer(const SKitWorkTimer&) = delete;
  SKitWorkTimer& operator=(const SKitWorkTimer&) = delete;

 private:
  double& sum_;
  LARGE_INTEGER start_;
};

}  // namespace SOUI

#endif
