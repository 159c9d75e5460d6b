// Raw deflate streams (RFC 1951) inflated into a sink in pieces (kit-internal): the row decoder
// of PNG pictures needs a few rows at a time, never the whole 65 MB a big strip inflates to.
#ifndef NIVORA_KIT_INFLATE_H
#define NIVORA_KIT_INFLATE_H

#include <windows.h>

#include <cstddef>

namespace SOUI {

class IInflateSink {
 public:
  virtual ~IInflateSink() = default;
  // The next n bytes of output; false stops the inflating.
  virtual bool Take(const BYTE* p, size_t n) = 0;
};

// Inflates the deflate stream at the start of the data into the sink. False when the stream is
// damaged or cut short, or the sink refused a piece (some output may have been given by then).
// On success `used` is the number of bytes the stream took, its last block padded to a byte.
bool Inflate(const BYTE* data, size_t size, IInflateSink& sink, size_t& used);

}  // namespace SOUI

#endif
