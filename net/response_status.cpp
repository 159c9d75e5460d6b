#include "net/response_status.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nivora {

void TakeStatusOnce(CURL* handle, bool& statusRead, int32_t& httpStatus, bool& httpError) {
  if (statusRead) return;
  long code = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
  httpStatus = static_cast<int32_t>(code);
  statusRead = true;
  if (httpStatus >= 400) httpError = true;
}

int32_t ContentLengthOfLine(const char* line, size_t length) {
  static const char kName[] = "Content-Length:";
  const size_t nameLength = sizeof(kName) - 1;
  if (length <= nameLength || std::memcmp(line, kName, nameLength) != 0) return 0;
  // Header lines are not NUL-terminated: parse a copy.
  std::string value(line + nameLength, length - nameLength);
  long long parsed = std::strtoll(value.c_str(), nullptr, 10);
  if (parsed < 0 || parsed > INT32_MAX) return 0;
  return static_cast<int32_t>(parsed);
}

std::string TransferErrorPrefix(int32_t httpStatus, int curlCode) {
  char buffer[260] = {};
  std::snprintf(buffer, sizeof(buffer), "httpcode:%d, CURLcode:%d,", httpStatus, curlCode);
  return buffer;
}

}  // namespace nivora
