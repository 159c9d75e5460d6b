// The 7-Zip engine as this program uses it: its formats and codecs register themselves
// when the program starts (the engine is linked whole); the one-time step here builds
// the CRC table and checks that every format and codec the packages need is there.
#ifndef NIVORA_ARCHIVE_ENGINE_REGISTRATION_H
#define NIVORA_ARCHIVE_ENGINE_REGISTRATION_H

#include <string>
#include <vector>

namespace SevenZip {
namespace intl {

// Formats (by handler name) and codecs the engine lacks; empty when it is complete.
std::vector<std::wstring> MissingEngineParts();

// Runs the one-time set-up; true when nothing is missing.
bool EnsureEngineRegistered();

}  // namespace intl
}  // namespace SevenZip

#endif
