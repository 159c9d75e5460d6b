// The publisher's signature on what the installer fetches: FILE's signature is
// fetched from SignatureUrlOf(FILE's URL) and held in memory only. Without a publisher
// key nothing is checked and everything is accepted.
#ifndef NIVORA_ENGINE_PUBLISHER_CHECK_H
#define NIVORA_ENGINE_PUBLISHER_CHECK_H

#include <cstdint>
#include <string>

#include "common/files.h"
#include "net/publisher_key.h"

namespace nivora {

// The key the installer was built with (the build setting); empty when none.
std::string BuiltInPublisherKey();
// The oldest manifest signing time the installer was built to accept (Unix seconds).
int64_t BuiltInMinManifestTime();

class PublisherCheck {
 public:
  // An empty key checks nothing; a key that does not parse accepts nothing. A signature
  // older than notBefore (Unix seconds) vouches for nothing: the manifest's floor is the
  // newest release this machine accepted, every other file's is its manifest's time.
  explicit PublisherCheck(const std::string& keyText, int64_t notBefore = 0);

  bool Enabled() const { return enabled_; }
  // Content fetched from url, in memory or in a file. signedAt (may be null) receives
  // the signature's time when it vouches, 0 when nothing is checked.
  bool AcceptsBytes(const std::wstring& url, const Bytes& content,
                    int64_t* signedAt = nullptr) const;
  bool AcceptsFile(const std::wstring& url, const std::wstring& path) const;

 private:
  bool FetchSignature(const std::wstring& url, std::string& signatureText) const;

  bool enabled_ = false;
  bool keyValid_ = false;
  int64_t notBefore_ = 0;
  PublisherKey key_;
};

// Where the signature of the file at url is served: ".minisig" inserted before the
// query or fragment, so it is the signature of the same name (PlainFileNameOf).
std::wstring SignatureUrlOf(const std::wstring& url);

}  // namespace nivora

#endif
