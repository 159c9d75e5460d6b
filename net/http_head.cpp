#include "net/http_head.h"

#include "common/text.h"
#include "net/curl_handle.h"
#include "net/curl_options.h"

namespace nivora {

HttpHead::HttpHead(const std::wstring& url) : url_(url) {}

int64_t HttpHead::GetContentLength() {
  UniqueCurl handle(curl_easy_init());
  if (!handle) return 0;
  const std::string url = WideToUtf8(url_);
  // A refused option is a failed request: the length is unknown.
  if (ApplyCurlOptions(handle.Get(), BaseOptionsAnd(url, {{CURLOPT_NOBODY, 1L}})) != CURLE_OK) {
    return -1;
  }
  // The outcome is not examined: a failed transfer leaves libcurl's -1 ("unknown").
  curl_easy_perform(handle.Get());
  curl_easy_getinfo(handle.Get(), CURLINFO_RESPONSE_CODE, &status_);
  double length = 0.0;
  curl_easy_getinfo(handle.Get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD, &length);
  return static_cast<int64_t>(length);
}

}  // namespace nivora
