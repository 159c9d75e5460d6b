#include "net/http_get_to_memory.h"

#include <new>

#include "common/text.h"
#include "net/curl_handle.h"
#include "net/curl_options.h"
#include "net/response_status.h"

namespace nivora {

HttpGetToMemory::HttpGetToMemory(const std::wstring& url, std::vector<char>* body,
                                 size_t maxBytes)
    : url_(url), body_(body), maxBytes_(maxBytes) {}

bool HttpGetToMemory::Perform() {
  UniqueCurl handle(curl_easy_init());
  if (!handle) {
    errorText_ = "can't create curl";
    return false;
  }
  handle_ = handle.Get();
  const std::string url = WideToUtf8(url_);
  const CurlOptionTable options = BaseOptionsAnd(
      url, {
               {CURLOPT_WRITEFUNCTION, &HttpGetToMemory::OnBodyChunk},
               {CURLOPT_WRITEDATA, static_cast<const void*>(this)},
               {CURLOPT_HEADERFUNCTION, &HttpGetToMemory::OnHeaderLine},
               {CURLOPT_HEADERDATA, static_cast<const void*>(this)},
               // Refuses an announced length above the limit before any byte.
               {CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes_)},
           });
  const CURLcode refused = ApplyCurlOptions(handle.Get(), options);
  if (refused != CURLE_OK) {
    handle_ = nullptr;
    errorText_ = RefusedOptionText(refused);
    return false;
  }
  CURLcode code = curl_easy_perform(handle.Get());
  handle.Reset();
  handle_ = nullptr;

  if (code != CURLE_OK) httpError_ = true;
  if (!httpError_) return true;
  errorText_.insert(0, TransferErrorPrefix(httpStatus_, code));
  return false;
}

size_t HttpGetToMemory::OnHeaderLine(char* data, size_t size, size_t count, void* self) {
  const size_t length = size * count;
  auto* get = static_cast<HttpGetToMemory*>(self);
  if (get == nullptr) return length;
  TakeResponseStatus(get->handle_, data, length, get->httpStatus_, get->httpError_);
  if (get->httpError_) return length;
  const int32_t announced = ContentLengthOfLine(data, length);
  if (announced > 0 && static_cast<size_t>(announced) <= get->maxBytes_ &&
      get->body_->size() + static_cast<size_t>(announced) > get->body_->capacity()) {
    // Reserving is only an optimisation: a size the memory cannot hold is left to fail
    // later, in the write hook, as a write error.
    try {
      get->body_->reserve(get->body_->size() + static_cast<size_t>(announced));
    } catch (const std::bad_alloc&) {
    }
  }
  return length;
}

size_t HttpGetToMemory::OnBodyChunk(char* data, size_t size, size_t count, void* self) {
  const size_t length = size * count;
  auto* get = static_cast<HttpGetToMemory*>(self);
  // An exception must not unwind through libcurl: running out of memory becomes a
  // short write, which fails the transfer with CURLE_WRITE_ERROR.
  if (get->httpError_) return AppendErrorPage(get->errorText_, data, length) ? length : 0;
  // A body past the limit ends the transfer as a write error, without its last piece.
  if (length > get->maxBytes_ - get->received_) return 0;
  try {
    get->body_->insert(get->body_->end(), data, data + length);
  } catch (const std::exception&) {
    return 0;
  }
  get->received_ += length;
  return length;
}

}  // namespace nivora
