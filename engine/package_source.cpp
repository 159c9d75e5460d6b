#include "engine/package_source.h"

#include <utility>

#include "engine/local_package.h"
#include "engine/publisher_check.h"
#include "net/http_get_to_memory.h"
#include "net/http_download_to_file.h"
#include "net/http_head.h"

namespace nivora {
namespace {

constexpr long kFirstErrorStatus = 400;
// A component's picture is a small icon.
constexpr size_t kPictureMaxBytes = 4 * 1024 * 1024;

}  // namespace

PackageSource::PackageSource(InstallMode mode, std::wstring unpackedFolder)
    : mode_(mode), unpackedFolder_(std::move(unpackedFolder)) {}

std::wstring PackageSource::Locate(const std::wstring& url) const {
  return IsLocal() ? LocalPackagePath(unpackedFolder_, url) : url;
}

std::wstring PackageSource::LocateGiven(const std::wstring& url) const {
  return url.empty() ? url : Locate(url);
}

bool PackageSource::PackageSize(const std::wstring& location, int64_t& size) const {
  if (IsLocal()) {
    size = FileSizeOf(location);
    return true;
  }
  HttpHead head(location);
  size = head.GetContentLength();
  // An error page's length is no package's: the download, capped at the announced
  // size, would never get the package.
  if (size > 0 && head.Status() >= kFirstErrorStatus) size = kUnknownDownloadSize;
  return size != 0;
}

Bytes PackageSource::Image(const std::wstring& location) const {
  if (IsLocal()) return ReadFileBytes(location);
  Bytes bytes;
  // An image that fails is no reason to stop.
  HttpGetToMemory(location, &bytes, kPictureMaxBytes).Perform();
  if (check_ != nullptr && !check_->AcceptsBytes(location, bytes)) return Bytes();
  return bytes;
}

}  // namespace nivora
