#include "net/http_post_json.h"

#include "common/text.h"
#include "net/curl_handle.h"
#include "net/curl_options.h"

namespace nivora {
namespace {

// Response text and headers are collected only to be dropped with the request.
size_t AppendToString(char* data, size_t size, size_t count, void* target) {
  const size_t length = size * count;
  try {
    static_cast<std::string*>(target)->append(data, length);
  } catch (const std::exception&) {
    return 0;
  }
  return length;
}

}  // namespace

HttpPostJson::HttpPostJson(const std::wstring& url, const std::string& body)
    : url_(url), body_(body) {}

bool HttpPostJson::Perform() {
  // Everything libcurl points to is declared before the handle, so it outlives it.
  std::string responseText;
  std::string responseHeaders;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  const std::string url = WideToUtf8(url_);
  UniqueCurl handle(curl_easy_init());
  if (!handle) return false;
  UniqueCurlList headers(curl_slist_append(nullptr, "Content-Type:application/json"));
  // Its own table, not the base: no low-speed limit (the statistics worker may wait
  // as long as libcurl does, it blocks nobody), no trace, the library's HTTP version.
  const CurlOptionTable options = {
      {CURLOPT_HTTPHEADER, static_cast<const void*>(headers.Get())},
      {CURLOPT_URL, url.c_str()},
      {CURLOPT_WRITEFUNCTION, &AppendToString},
      {CURLOPT_WRITEDATA, static_cast<const void*>(&responseText)},
      {CURLOPT_HEADERFUNCTION, &AppendToString},
      {CURLOPT_HEADERDATA, static_cast<const void*>(&responseHeaders)},
      {CURLOPT_POST, 1L},
      {CURLOPT_FOLLOWLOCATION, 1L},
      {CURLOPT_ERRORBUFFER, static_cast<const void*>(errorBuffer)},
      {CURLOPT_POSTFIELDS, body_.data()},
      {CURLOPT_POSTFIELDSIZE, static_cast<long>(body_.size())},
  };
  // A report whose options libcurl refuses cannot be sent at all.
  if (ApplyCurlOptions(handle.Get(), options) != CURLE_OK) return false;
  // A failed report is dropped: nothing records or retries it.
  curl_easy_perform(handle.Get());
  return true;
}

}  // namespace nivora
