#include "net/minisign_text.h"

#include <sodium.h>

namespace nivora {

std::vector<std::string> MinisignLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t length = end - start;
    if (length > 0 && text[end - 1] == '\r') --length;
    lines.push_back(text.substr(start, length));
    start = end + 1;
  }
  return lines;
}

bool DecodeExactBase64(const std::string& text, uint8_t* out, size_t size) {
  size_t decoded = 0;
  // Without an end pointer the whole text must be base64: trailing text is an error.
  const int result = sodium_base642bin(out, size, text.data(), text.size(), nullptr,
                                       &decoded, nullptr, sodium_base64_VARIANT_ORIGINAL);
  return result == 0 && decoded == size;
}

}  // namespace nivora
