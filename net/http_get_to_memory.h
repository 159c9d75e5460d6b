// Blocking HTTP GET whose body is appended to the caller's byte vector.
#ifndef NIVORA_NET_HTTP_GET_TO_MEMORY_H
#define NIVORA_NET_HTTP_GET_TO_MEMORY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nivora {

// The body limit of a GET that gives none.
constexpr size_t kDefaultBodyMaxBytes = 64 * 1024 * 1024;

// One transfer: build on the stack, Perform once, destroy.
class HttpGetToMemory {
 public:
  // body is not owned; received bytes are appended to it. A body longer than maxBytes
  // (announced or received) fails the transfer, with no more than maxBytes kept and
  // never more reserved: a server cannot make the installer hold more than it asked for.
  HttpGetToMemory(const std::wstring& url, std::vector<char>* body,
                  size_t maxBytes = kDefaultBodyMaxBytes);
  HttpGetToMemory(const HttpGetToMemory&) = delete;
  HttpGetToMemory& operator=(const HttpGetToMemory&) = delete;

  // True when the transfer succeeded with a status below 400. On failure the body may
  // hold whatever arrived before the error.
  bool Perform();
  // "httpcode:%d, CURLcode:%d," followed by the error page's text (its first
  // kErrorPageMaxBytes), or by libcurl's message when it refused an option; empty on
  // success.
  const std::string& ErrorText() const { return errorText_; }

 private:
  static size_t OnHeaderLine(char* data, size_t size, size_t count, void* self);
  static size_t OnBodyChunk(char* data, size_t size, size_t count, void* self);

  std::wstring url_;
  std::string errorText_;
  void* handle_ = nullptr;  // the libcurl easy handle, only during Perform
  int32_t httpStatus_ = 0;
  bool httpError_ = false;
  std::vector<char>* body_;
  size_t maxBytes_;
  size_t received_ = 0;  // body bytes of this transfer
};

}  // namespace nivora

#endif
