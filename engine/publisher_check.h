// The publisher's signature on what the installer fetches: FILE's signature is
// fetched from FILE's URL + ".minisig" and held in memory only. Without a publisher
// key nothing is checked and everything is accepted.
#ifndef NIVORA_ENGINE_PUBLISHER_CHECK_H
#define NIVORA_ENGINE_PUBLISHER_CHECK_H

#include <string>

#include "common/files.h"
#include "net/publisher_key.h"

namespace nivora {

// The key the installer was built with (the build setting); empty when none.
std::string BuiltInPublisherKey();

class PublisherCheck {
 public:
  // An empty key checks nothing; a key that does not parse accepts nothing.
  explicit PublisherCheck(const std::string& keyText);

  bool Enabled() const { return enabled_; }
  // Content fetched from url, in memory or in a file.
  bool AcceptsBytes(const std::wstring& url, const Bytes& content) const;
  bool AcceptsFile(const std::wstring& url, const std::wstring& path) const;

 private:
  bool FetchSignature(const std::wstring& url, std::string& signatureText) const;

  bool enabled_ = false;
  bool keyValid_ = false;
  PublisherKey key_;
};

// The last segment of the URL's path (query and fragment excluded), as UTF-8: the
// name a signature's "file:" field must give.
std::string SignedNameOfUrl(const std::wstring& url);

}  // namespace nivora

#endif
