// Where the addresses of a manifest lead: the install server, or the files unpacked
// from the embedded package.
#ifndef NIVORA_ENGINE_PACKAGE_SOURCE_H
#define NIVORA_ENGINE_PACKAGE_SOURCE_H

#include <cstdint>
#include <string>

#include "common/files.h"
#include "engine/install_mode.h"

namespace nivora {

class PublisherCheck;

class PackageSource {
 public:
  // Online: addresses stay URLs. LocalPackage: they become paths into unpackedFolder.
  PackageSource(InstallMode mode, std::wstring unpackedFolder);

  // The address as the module record keeps it: the URL, or its local path (also for
  // an empty URL).
  std::wstring Locate(const std::wstring& url) const;
  // As Locate, but an empty URL stays empty.
  std::wstring LocateGiven(const std::wstring& url) const;
  // The package's size in bytes (-1 when the server announces none, or only an error
  // page's). False when the server announces 0, which fails the manifest; a missing
  // local file gives 0.
  bool PackageSize(const std::wstring& location, int64_t& size) const;
  // Online images must carry the publisher's signature (not owned; null: unchecked).
  void VerifyWith(const PublisherCheck* check) { check_ = check; }
  // The image's bytes; whatever arrived when the transfer fails, nothing when its
  // signature does not vouch for it, so no unsigned picture is ever decoded.
  Bytes Image(const std::wstring& location) const;

 private:
  bool IsLocal() const { return mode_ == InstallMode::LocalPackage; }

  InstallMode mode_;
  std::wstring unpackedFolder_;
  const PublisherCheck* check_ = nullptr;
};

}  // namespace nivora

#endif
