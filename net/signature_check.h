// Whether a minisign signature vouches for fetched content under the publisher's key:
// same key id, the prehashed algorithm, the trusted comment names the file and was
// signed late enough, the global signature covers the signature and the trusted
// comment, and the file signature covers the content.
#ifndef NIVORA_NET_SIGNATURE_CHECK_H
#define NIVORA_NET_SIGNATURE_CHECK_H

#include <cstdint>
#include <string>

#include "common/files.h"
#include "net/publisher_key.h"

namespace nivora {

// What the trusted comment must say besides being the publisher's.
struct ExpectedSigning {
  // The name the content was fetched under (UTF-8), which the "file:" field must equal,
  // so a signature of another file vouches for nothing here.
  std::string fileName;
  // The oldest "timestamp:" accepted (Unix seconds), so an older signed copy of the
  // same name vouches for nothing either.
  int64_t notBefore = 0;
};

// Legacy signatures ("Ed", Ed25519 over the file itself) never vouch: with them the
// 64-byte digest of a file signed the prehashed way would pass for a file. signedAt
// (may be null) receives the signature's timestamp when it vouches.
bool SignatureVouchesForBytes(const PublisherKey& key, const std::string& signatureText,
                              const Bytes& content, const ExpectedSigning& expected,
                              int64_t* signedAt = nullptr);
// As above for a file on disk, read block by block, so a package of any size is never
// held in memory.
bool SignatureVouchesForFile(const PublisherKey& key, const std::string& signatureText,
                             const std::wstring& path, const ExpectedSigning& expected,
                             int64_t* signedAt = nullptr);

}  // namespace nivora

#endif
