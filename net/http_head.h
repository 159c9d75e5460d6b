// Blocking HTTP HEAD that reads the announced length of a resource.
#ifndef NIVORA_NET_HTTP_HEAD_H
#define NIVORA_NET_HTTP_HEAD_H

#include <cstdint>
#include <string>

namespace nivora {

class HttpHead {
 public:
  explicit HttpHead(const std::wstring& url);

  // The length the server announces (whatever the status); -1 when none was announced
  // or the request failed; 0 when no libcurl handle could be created.
  int64_t GetContentLength();
  // The status of the last response GetContentLength received; 0 when none came.
  long Status() const { return status_; }

 private:
  std::wstring url_;
  long status_ = 0;
};

}  // namespace nivora

#endif
