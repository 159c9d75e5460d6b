/*
 * Repacks the engine's plain 64-bit offset and position as the unions IStream::Seek uses; the
 * offset is signed, so moves may go backwards.
 */
#include "archive/stream_seek.h"

namespace SevenZip {
namespace intl {

HRESULT SeekStream(IStream* stream, Int64 offset, UInt32 seekOrigin, UInt64* newPosition) {
  LARGE_INTEGER move;
  move.QuadPart = offset;
  ULARGE_INTEGER position;
  position.QuadPart = 0;
  HRESULT result = stream->Seek(move, seekOrigin, &position);
  if (newPosition) *newPosition = position.QuadPart;
  return result;
}

}  // namespace intl
}  // namespace SevenZip
