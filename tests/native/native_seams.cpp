// What the record builder reaches beyond the platform-neutral sources, for the native
// sanitizer build: the package file (made in the temporary folder, which stands for the
// installer's package folder here) and the package source. Both work as in
// the local package mode, on the files of a folder; no network and no 7-Zip engine are
// built natively, so the online mode announces no package sizes here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "common/files.h"
#include "common/paths.h"
#include "common/text.h"
#include "engine/package_folder.h"
#include "engine/package_source.h"

namespace nivora {
namespace {

std::string NativePath(const std::wstring& path) { return WideToUtf8(path); }

std::wstring TempFolder() {
  const char* folder = std::getenv("TMPDIR");
  return Utf8ToWide(folder && *folder ? folder : "/tmp");
}

// Up to three characters of the prefix, none of which can lead out of the folder.
std::wstring NamePrefix(const std::wstring& prefix) {
  std::wstring name = prefix.substr(0, 3);
  for (wchar_t& c : name) {
    if (c == L'/' || c == L'\\' || c == L'\0') c = L'_';
  }
  return name;
}

}  // namespace

// GetTempFileNameW's rule: prefix, a hexadecimal number, ".tmp"; created new and empty.
std::wstring NewPackageFileName(const std::wstring& prefix) {
  static unsigned counter = static_cast<unsigned>(getpid()) & 0xFFFF;
  for (int attempt = 0; attempt < 0x10000; ++attempt) {
    counter = (counter + 1) & 0xFFFF;
    if (counter == 0) continue;
    wchar_t number[8];
    std::swprintf(number, 8, L"%x", counter);
    std::wstring path = TempFolder() + L"/" + NamePrefix(prefix) + number + L".tmp";
    int fd = open(NativePath(path).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd >= 0) {
      close(fd);
      return path;
    }
  }
  return std::wstring();
}

int64_t FileSizeOf(const std::wstring& path) {
  struct stat info;
  return stat(NativePath(path).c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

Bytes ReadFileBytes(const std::wstring& path) {
  if (FileSizeOf(path) <= 0) return Bytes();
  std::ifstream file(NativePath(path), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

PackageSource::PackageSource(InstallMode mode, std::wstring unpackedFolder)
    : mode_(mode), unpackedFolder_(std::move(unpackedFolder)) {}

std::wstring PackageSource::Locate(const std::wstring& url) const {
  return IsLocal() ? unpackedFolder_ + L"/" + FileNameOfUrl(url) : url;
}

std::wstring PackageSource::LocateGiven(const std::wstring& url) const {
  return url.empty() ? url : Locate(url);
}

bool PackageSource::PackageSize(const std::wstring& location, int64_t& size) const {
  size = IsLocal() ? FileSizeOf(location) : -1;
  return true;
}

Bytes PackageSource::Image(const std::wstring& location) const {
  return IsLocal() ? ReadFileBytes(location) : Bytes();
}

}  // namespace nivora
