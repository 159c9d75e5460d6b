/*
 * Builds a transfer's option table from shared defaults and the caller's entries, then applies it
 * to a handle.
 */
#include "net/curl_options.h"

#include "net/response_status.h"

namespace nivora {

CurlOptionTable BaseOptionsAnd(const std::string& url, std::initializer_list<CurlOption> own) {
  CurlOptionTable options = {
      {CURLOPT_URL, url.c_str()},
      {CURLOPT_FOLLOWLOCATION, 1L},
      {CURLOPT_VERBOSE, 1L},
      {CURLOPT_HTTP_VERSION, kHttpVersion},
      {CURLOPT_LOW_SPEED_LIMIT, 1L},
      {CURLOPT_LOW_SPEED_TIME, kStallSeconds},
  };
  // Own options come last, so one that repeats a base id wins, as libcurl keeps the last value
  // set.
  options.insert(options.end(), own);
  return options;
}

CURLcode ApplyCurlOptions(CURL* handle, const CurlOptionTable& options) {
  for (const CurlOption& option : options) {
    // The generic lambda passes each value with its exact type, which a variadic function cannot
    // convert itself.
    const CURLcode code = std::visit(
        [&](auto value) { return curl_easy_setopt(handle, option.id, value); }, option.value);
    if (code != CURLE_OK) return code;
  }
  return CURLE_OK;
}

std::string RefusedOptionText(CURLcode code) {
  return TransferErrorPrefix(0, code) + curl_easy_strerror(code);
}

}  // namespace nivora
