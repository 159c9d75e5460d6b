#include "net/response_status.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace nivora {

void TakeResponseStatus(CURL* handle, const char* line, size_t length, int32_t& httpStatus,
                        bool& httpError) {
  static const char kStatusLineStart[] = "HTTP/";
  const size_t startLength = sizeof(kStatusLineStart) - 1;
  if (length < startLength || std::memcmp(line, kStatusLineStart, startLength) != 0) return;
  long code = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
  httpStatus = static_cast<int32_t>(code);
  httpError = httpStatus >= 400;
}

int32_t ContentLengthOfLine(const char* line, size_t length) {
  static const char kName[] = "Content-Length:";
  const size_t nameLength = sizeof(kName) - 1;
  if (length <= nameLength || std::memcmp(line, kName, nameLength) != 0) return 0;
  // Header lines are not NUL-terminated: parse a copy.
  std::string value(line + nameLength, length - nameLength);
  long long parsed = std::strtoll(value.c_str(), nullptr, 10);
  // strtoll skips the blank after the colon, stops at the line break and saturates on overflow, so
  // a huge number also ends up here as 0.
  if (parsed < 0 || parsed > INT32_MAX) return 0;
  return static_cast<int32_t>(parsed);
}

int64_t UnsatisfiedRangeWholeOfLine(const char* line, size_t length) {
  static const char kPrefix[] = "content-range: bytes */";
  const size_t prefixLength = sizeof(kPrefix) - 1;
  if (length <= prefixLength) return 0;
  for (size_t i = 0; i < prefixLength; ++i) {
    // Only the line is folded, so kPrefix must stay lower case. The cast keeps bytes above 127
    // from reaching tolower as negative values.
    if (std::tolower(static_cast<unsigned char>(line[i])) != kPrefix[i]) return 0;
  }
  std::string value(line + prefixLength, length - prefixLength);
  const long long parsed = std::strtoll(value.c_str(), nullptr, 10);
  return parsed > 0 ? static_cast<int64_t>(parsed) : 0;
}

std::string TransferErrorPrefix(int32_t httpStatus, int curlCode) {
  char buffer[260] = {};
  std::snprintf(buffer, sizeof(buffer), "httpcode:%d, CURLcode:%d,", httpStatus, curlCode);
  return buffer;
}

bool AppendErrorPage(std::string& text, const char* data, size_t length) {
  if (length > kErrorPageMaxBytes - std::min(text.size(), kErrorPageMaxBytes)) return false;
  try {
    text.append(data, length);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace nivora
