// Options of a libcurl transfer as a table: each operation lists what it sets in one place.
#ifndef NIVORA_NET_CURL_OPTIONS_H
#define NIVORA_NET_CURL_OPTIONS_H

#include <curl/curl.h>

#include <variant>
#include <vector>

namespace nivora {

// Values travel to curl_easy_setopt with their own type (long stays long, offsets
// stay curl_off_t), as its variadic interface requires.
using CurlOptionValue =
    std::variant<long, const void*, curl_off_t, curl_write_callback, curl_progress_callback>;

struct CurlOption {
  CURLoption id;
  CurlOptionValue value;
};

using CurlOptionTable = std::vector<CurlOption>;

// Requests go out as HTTP/1.1 whatever the library would prefer.
constexpr long kHttpVersion = CURL_HTTP_VERSION_1_1;

// A server that stops sending fails the transfer after this many seconds without
// a byte; without it a stalled server leaves the caller waiting forever.
constexpr long kStallSeconds = 60;

// The two options that give up on a stalled server (below 1 byte/s for kStallSeconds).
CurlOptionTable StallLimitOptions();

// Sets every option of the table on the handle, in order.
void ApplyCurlOptions(CURL* handle, const CurlOptionTable& options);

}  // namespace nivora

#endif
