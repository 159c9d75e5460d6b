#include "net/http_download_to_file.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <new>

#include "common/files.h"
#include "common/reparse_points.h"
#include "common/text.h"
#include "net/curl_handle.h"
#include "net/curl_options.h"
#include "net/response_status.h"

namespace nivora {
namespace {

// Raised by CancelDownload on any thread, consumed by the next progress report.
std::atomic<bool> g_abortDownload{false};

// libcurl's receive buffer instead of its 16 KiB default. Every receive costs a round
// trip through the socket layer, which is dear under Wine; with fewer, larger
// receives a package download keeps up with the curl tool (which uses 100 KiB).
constexpr long kReceiveBufferBytes = 512 * 1024;

constexpr int32_t kRangeNotSatisfiable = 416;

std::wstring FolderOfPath(const std::wstring& path) {
  const size_t separator = path.rfind(L'\\');
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

// The partial file is appended to as itself, never through a link: a reparse point at
// its name is opened as such and refused (Wine follows a Unix symbolic link even so,
// which its final path shows), and so is a file that has a second name (a hard link to
// a file elsewhere). A refused name stays as it is: deleting it could delete what it
// leads to (Wine does so), and the download fails until it is gone.
FILE* OpenPartialFile(const std::wstring& path) {
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return nullptr;
  if (!IsPlainSingleFile(file.Get()) || IsReparsePoint(path)) return nullptr;
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(file.Get()), _O_APPEND | _O_BINARY);
  if (descriptor == -1) return nullptr;
  file.Release();  // the descriptor owns it now
  FILE* stream = _wfdopen(descriptor, L"ab");
  if (stream == nullptr) _close(descriptor);
  return stream;
}

}  // namespace

void CancelDownload() { g_abortDownload.store(true); }

HttpDownloadToFile::HttpDownloadToFile(IHttpDownloadToFileCalback* listener,
                                       const std::wstring& url, const std::wstring& filePath,
                                       const std::wstring& name, int64_t wholeSize)
    : listener_(listener),
      url_(url),
      filePath_(filePath),
      name_(name),
      maxBytes_(wholeSize >= 0 ? wholeSize : kUnknownSizeDownloadMaxBytes) {}

int32_t HttpDownloadToFile::Perform() {
  UniqueCurl handle(curl_easy_init());
  if (!handle) {
    errorText_ = "can't create curl";
    return kDownloadFailed;
  }
  handle_ = handle.Get();
  // An existing folder is the normal case; a folder that cannot be made shows up as
  // the partial file failing to open.
  CreateFolderTree(FolderOfPath(filePath_));
  const std::wstring partialPath = filePath_ + L".temp";
  file_.Reset(OpenPartialFile(partialPath));
  if (!file_) {
    errorText_ = "can't open file";
    return kDownloadFailed;
  }
  resumeOffset_ = FileSizeOf(partialPath);

  const std::string url = WideToUtf8(url_);
  CurlOptionTable options = BaseOptionsAnd(
      url, {
               {CURLOPT_WRITEFUNCTION, &HttpDownloadToFile::OnBodyChunk},
               {CURLOPT_WRITEDATA, static_cast<const void*>(this)},
               {CURLOPT_HEADERFUNCTION, &HttpDownloadToFile::OnHeaderLine},
               {CURLOPT_HEADERDATA, static_cast<const void*>(this)},
               {CURLOPT_NOPROGRESS, 0L},
               {CURLOPT_PROGRESSFUNCTION, &HttpDownloadToFile::OnProgress},
               {CURLOPT_PROGRESSDATA, static_cast<const void*>(this)},
               {CURLOPT_BUFFERSIZE, kReceiveBufferBytes},
           });
  if (resumeOffset_ > 0) {
    options.push_back({CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(resumeOffset_)});
  }
  const CURLcode refused = ApplyCurlOptions(handle.Get(), options);
  if (refused != CURLE_OK) {
    file_.Reset();
    handle_ = nullptr;
    errorText_ = RefusedOptionText(refused);
    return kDownloadFailed;
  }

  const CURLcode code = curl_easy_perform(handle.Get());
  file_.Reset();
  handle.Reset();
  handle_ = nullptr;

  // A cancelled or failed download keeps its partial file: the next attempt resumes it.
  if (code == CURLE_ABORTED_BY_CALLBACK) return kDownloadCancelled;
  // A 416 announcing the partial file's own length: an earlier attempt fetched it all
  // and could not rename it.
  const bool partialIsWhole = resumeOffset_ > 0 && httpStatus_ == kRangeNotSatisfiable &&
                              announcedWhole_ == resumeOffset_;
  if ((code == CURLE_OK && !httpError_) || partialIsWhole) return RenamePartialFile(partialPath);
  // Except when resuming from it could never succeed, so the next attempt starts from
  // byte 0: the server answered with the whole file instead of the range asked for, or
  // the range starts past the file's end (416: the partial file is no beginning of
  // it). (Another error status to a range request also ends in CURLE_RANGE_ERROR; the
  // partial file is still good then.)
  // So does a body longer than announced: it is not the file, nothing of it is kept.
  const bool rangeIgnored = code == CURLE_RANGE_ERROR && !httpError_;
  const bool rangeUnsatisfiable = resumeOffset_ > 0 && httpStatus_ == kRangeNotSatisfiable;
  if (rangeIgnored || rangeUnsatisfiable || tooLong_) DeleteFileW(partialPath.c_str());
  errorText_.insert(0, TransferErrorPrefix(httpStatus_, code));
  return kDownloadFailed;
}

// A failed rename keeps the complete partial file, which the next attempt then finds
// whole (a 416 with its length) instead of downloading it again.
int32_t HttpDownloadToFile::RenamePartialFile(const std::wstring& partialPath) {
  // The file in the way (the empty placeholder GetTempFileName made) goes first. A rename
  // over an existing file makes ext4 write out the renamed file's data within the call, and
  // under Wine the wine server makes that call: every thread of the process, the window's
  // among them, stood still for 20-30 ms per package while the disk was busy.
  DeleteFileW(filePath_.c_str());
  if (MoveFileExW(partialPath.c_str(), filePath_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    errorText_.clear();  // a 416's page
    return kDownloadComplete;
  }
  errorText_ = "can't rename file";
  return kDownloadFailed;
}

size_t HttpDownloadToFile::OnHeaderLine(char* data, size_t size, size_t count, void* self) {
  const size_t length = size * count;
  auto* download = static_cast<HttpDownloadToFile*>(self);
  if (download == nullptr) return length;
  TakeResponseStatus(download->handle_, data, length, download->httpStatus_,
                     download->httpError_);
  const int64_t whole = UnsatisfiedRangeWholeOfLine(data, length);
  if (whole > 0) download->announcedWhole_ = whole;
  return length;
}

size_t HttpDownloadToFile::OnBodyChunk(char* data, size_t size, size_t count, void* self) {
  auto* download = static_cast<HttpDownloadToFile*>(self);
  const size_t length = size * count;
  // The error page goes to the error text, never into the partial file.
  if (download->httpError_) {
    return AppendErrorPage(download->errorText_, data, length) ? length : 0;
  }
  // A body past the announced size, like a short write (full disk), makes libcurl fail
  // the transfer with CURLE_WRITE_ERROR.
  const int64_t room = download->maxBytes_ - download->resumeOffset_ - download->written_;
  if (room < 0 || length > static_cast<uint64_t>(room)) {
    download->tooLong_ = true;
    return 0;
  }
  const size_t written = std::fwrite(data, 1, length, download->file_.Get());
  download->written_ += static_cast<int64_t>(written);
  return written;
}

int HttpDownloadToFile::OnProgress(void* self, double total, double now, double, double) {
  auto* download = static_cast<HttpDownloadToFile*>(self);
  if (download == nullptr) return 0;
  if (g_abortDownload.exchange(false)) return 1;
  // Nothing to report until (unless) the server announces a length.
  if (total == 0.0) return 0;
  const int64_t downloaded = download->resumeOffset_ + static_cast<int64_t>(now);
  const int64_t whole = download->resumeOffset_ + static_cast<int64_t>(total);
  if (download->listener_ == nullptr) return 0;
  const auto percent =
      static_cast<int32_t>(static_cast<double>(downloaded) / static_cast<double>(whole) * 100.0);
  download->listener_->OnDownloadProgress(percent, downloaded, whole, download->tag_,
                                          download->name_);
  return 0;
}

}  // namespace nivora
