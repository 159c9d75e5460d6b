// Options of a libcurl transfer as tables: one base table that the waited-for
// transfers share, and each operation's own options in one place beside it.
#ifndef NIVORA_NET_CURL_OPTIONS_H
#define NIVORA_NET_CURL_OPTIONS_H

#include <curl/curl.h>

#include <initializer_list>
#include <string>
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

// The base table of the transfers somebody waits for (the GET, the HEAD and the
// download): the address (url must outlive the handle's set-up), redirects followed,
// libcurl's trace, HTTP/1.1, and giving up on a stalled server (below 1 byte/s for
// kStallSeconds); then the operation's own options.
CurlOptionTable BaseOptionsAnd(const std::string& url, std::initializer_list<CurlOption> own);

// Sets every option of the table on the handle, in order, and stops at the first one
// libcurl refuses: CURLE_OK, or that option's code.
CURLcode ApplyCurlOptions(CURL* handle, const CurlOptionTable& options);

// The error text of a request that never went out because an option was refused:
// "httpcode:0, CURLcode:%d," followed by libcurl's message for the code.
std::string RefusedOptionText(CURLcode code);

}  // namespace nivora

#endif
