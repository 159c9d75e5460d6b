// The engine's Seek over a Windows IStream, shared by the archive it reads and the
// item files it writes.
#ifndef NIVORA_ARCHIVE_STREAM_SEEK_H
#define NIVORA_ARCHIVE_STREAM_SEEK_H

#include "Common/Common.h"

#include <objidl.h>

#include "Common/MyTypes.h"

namespace SevenZip {
namespace intl {

// Moves the stream by offset from seekOrigin (STREAM_SEEK_*, the engine's values too);
// newPosition, when given, receives the position reached (0 when the move failed).
HRESULT SeekStream(IStream* stream, Int64 offset, UInt32 seekOrigin, UInt64* newPosition);

}  // namespace intl
}  // namespace SevenZip

#endif
