// The progress interface of file downloads.
#ifndef NIVORA_NET_HTTP_DOWNLOAD_CALLBACK_H
#define NIVORA_NET_HTTP_DOWNLOAD_CALLBACK_H

#include <cstdint>
#include <string>

namespace nivora {

// Receives the progress of a running HttpDownloadToFile on the downloading thread.
// Implementations must not block: they hand the report to their own thread.
// Never deleted through this interface, hence no virtual destructor.
class IHttpDownloadToFileCalback {
 public:
  // downloaded and total cover the whole file, the part kept from an earlier
  // attempt included; percent is downloaded * 100 / total, truncated.
  virtual void OnDownloadProgress(int32_t percent, int64_t downloaded, int64_t total,
                                  int32_t tag, const std::wstring& name) = 0;

 protected:
  ~IHttpDownloadToFileCalback() = default;
};

}  // namespace nivora

#endif
