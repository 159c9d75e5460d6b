#include "net/curl_options.h"

namespace nivora {

CurlOptionTable StallLimitOptions() {
  return {
      {CURLOPT_LOW_SPEED_LIMIT, 1L},
      {CURLOPT_LOW_SPEED_TIME, kStallSeconds},
  };
}

void ApplyCurlOptions(CURL* handle, const CurlOptionTable& options) {
  for (const CurlOption& option : options) {
    std::visit([&](auto value) { curl_easy_setopt(handle, option.id, value); }, option.value);
  }
}

}  // namespace nivora
