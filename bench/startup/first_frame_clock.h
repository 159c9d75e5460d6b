// When a program's first window frame reached the screen: the first UpdateLayeredWindow on a
// given window, counted from the process's creation (Wine's loader and the program's own
// start-up included), measured inside the program by redirecting its import of
// UpdateLayeredWindow. Shared by the installer's first-frame benchmark and its peer.
#ifndef NIVORA_BENCH_STARTUP_FIRST_FRAME_CLOCK_H
#define NIVORA_BENCH_STARTUP_FIRST_FRAME_CLOCK_H

#include <windows.h>

namespace nivora {

// Redirects the executable's imports of UpdateLayeredWindow and UpdateLayeredWindowIndirect;
// false when it has neither.
bool WatchFirstFrame();
// Frames of this window count; set before it is first drawn.
void SetFirstFrameWindow(HWND window);
// Milliseconds from process creation to the end of the first update of the window while it
// is shown, or a negative value when none was made yet.
double FirstFrameMs();
// Milliseconds from process creation to now, on the same clock.
double MsSinceProcessCreation();

}  // namespace nivora

#endif
