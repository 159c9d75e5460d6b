// The machine's identity that install reports carry: the "MachineGuid" of the
// system's cryptography key.
#ifndef NIVORA_STATS_DEVICE_NUMBER_H
#define NIVORA_STATS_DEVICE_NUMBER_H

#include <string>

namespace nivora {

// Reads "MachineGuid" into the process-wide device number, from the 64-bit registry
// view even when the process is 32-bit on a 64-bit system. An unreadable value gives
// the empty text. Always true.
bool LoadDeviceNumber();

// The device number read by the last LoadDeviceNumber; empty before.
const std::string& DeviceNumber();

}  // namespace nivora

#endif
