// The text layer of minisign files: lines (LF or CRLF) and their base64 fields.
#ifndef NIVORA_NET_MINISIGN_TEXT_H
#define NIVORA_NET_MINISIGN_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nivora {

// The lines of a text, each without its "\n" or "\r\n". A final line break ends the
// last line; it does not start an empty one.
std::vector<std::string> MinisignLines(const std::string& text);

// Decodes standard, padded base64 that must fill exactly size bytes; false for any
// other character, length or padding.
bool DecodeExactBase64(const std::string& text, uint8_t* out, size_t size);

}  // namespace nivora

#endif
