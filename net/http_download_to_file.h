// Resumable HTTP download of one file, streamed to disk, with progress reports.
#ifndef NIVORA_NET_HTTP_DOWNLOAD_TO_FILE_H
#define NIVORA_NET_HTTP_DOWNLOAD_TO_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/handles.h"
#include "net/http_download_callback.h"

namespace nivora {

// Results of HttpDownloadToFile::Perform.
constexpr int32_t kDownloadComplete = 0;   // the file is complete at filePath
constexpr int32_t kDownloadFailed = 1;     // ErrorText says why
constexpr int32_t kDownloadCancelled = 2;  // the abort flag was consumed

// The whole size of a download whose size nobody announced beforehand.
constexpr int64_t kUnknownDownloadSize = -1;
// Where a download of unknown size stops, so that no server can fill the disk.
constexpr int64_t kUnknownSizeDownloadMaxBytes = int64_t{4} * 1024 * 1024 * 1024;

// One transfer: build on the stack, Perform once, destroy. The bytes go to
// filePath + ".temp" first, which a failed or cancelled attempt leaves behind so
// that the next attempt for the same filePath resumes from its length.
class HttpDownloadToFile {
 public:
  // listener is not owned and may be null; name is handed back with every report.
  // wholeSize is the size announced before the download (the manifest's or a HEAD's):
  // a longer file fails the download as a write error, its partial file no longer than
  // that, which is deleted then (nothing of such a body is the file's).
  // kUnknownDownloadSize stops at kUnknownSizeDownloadMaxBytes.
  HttpDownloadToFile(IHttpDownloadToFileCalback* listener, const std::wstring& url,
                     const std::wstring& filePath, const std::wstring& name,
                     int64_t wholeSize = kUnknownDownloadSize);
  HttpDownloadToFile(const HttpDownloadToFile&) = delete;
  HttpDownloadToFile& operator=(const HttpDownloadToFile&) = delete;

  // kDownloadComplete, kDownloadFailed or kDownloadCancelled.
  int32_t Perform();
  // "httpcode:%d, CURLcode:%d," followed by the error page's text (or by libcurl's
  // message when it refused an option), or "can't create curl" / "can't open file" /
  // "can't rename file"; empty unless Perform failed.
  const std::string& ErrorText() const { return errorText_; }

 private:
  int32_t RenamePartialFile(const std::wstring& partialPath);
  static size_t OnHeaderLine(char* data, size_t size, size_t count, void* self);
  static size_t OnBodyChunk(char* data, size_t size, size_t count, void* self);
  static int OnProgress(void* self, double total, double now, double, double);

  IHttpDownloadToFileCalback* listener_;
  std::wstring url_;
  std::wstring filePath_;
  int32_t tag_ = 0;
  std::wstring name_;
  std::string errorText_;
  int64_t resumeOffset_ = 0;
  int64_t maxBytes_;       // of the whole file, the partial file's part included
  int64_t written_ = 0;    // body bytes of this transfer in the partial file
  bool tooLong_ = false;   // the body went past maxBytes_
  void* handle_ = nullptr;  // the libcurl easy handle, only during Perform
  UniqueFile file_;         // the partial file, only during Perform
  int32_t httpStatus_ = 0;
  bool httpError_ = false;
  int64_t announcedWhole_ = 0;  // N of a "Content-Range: bytes */N" line; 0 without one
};

// Raises the process-wide abort flag: the next progress report of any download
// (running now or started later) ends that download with kDownloadCancelled and
// clears the flag.
void CancelDownload();

}  // namespace nivora

#endif
