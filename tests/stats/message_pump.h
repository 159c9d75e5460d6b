// Runs this thread's message loop the way the installer's UI thread does, until a
// condition holds.
#ifndef NIVORA_TESTS_STATS_MESSAGE_PUMP_H
#define NIVORA_TESTS_STATS_MESSAGE_PUMP_H

#include <functional>

namespace statstest {

// Dispatches this thread's messages until done() is true; false when it still is not
// after a minute (a guard against hanging, not a speed check).
bool PumpMessagesUntil(const std::function<bool()>& done);

}  // namespace statstest

#endif
