// A minisign signature file (FILE.minisig), read into memory only.
#ifndef NIVORA_NET_PUBLISHER_SIGNATURE_H
#define NIVORA_NET_PUBLISHER_SIGNATURE_H

#include <array>
#include <cstdint>
#include <string>

#include "net/publisher_key.h"

namespace nivora {

constexpr size_t kEd25519SignatureBytes = 64;

enum class SignatureAlgorithm {
  Plain,      // "Ed": Ed25519 over the file's bytes
  Prehashed,  // "ED": Ed25519 over the file's BLAKE2b-512
};

struct PublisherSignature {
  SignatureAlgorithm algorithm = SignatureAlgorithm::Prehashed;
  MinisignKeyId keyId{};
  std::array<uint8_t, kEd25519SignatureBytes> signature{};
  std::string trustedComment;  // without its "trusted comment: " prefix
  std::array<uint8_t, kEd25519SignatureBytes> globalSignature{};
};

// Reads the four lines: untrusted comment, signature, trusted comment, global
// signature (LF or CRLF; one final line break). False for anything else, extra
// lines included.
bool ParsePublisherSignature(const std::string& text, PublisherSignature& signature);

// The value of the trusted comment's one "file:" field (fields are separated by TAB);
// false when there is none or more than one.
bool SignedFileName(const PublisherSignature& signature, std::string& name);
// The trusted comment's one "timestamp:" field, minisign's signing time in Unix
// seconds: decimal digits only; false when there is none, more than one, or it does not
// fit.
bool SignedTimestamp(const PublisherSignature& signature, int64_t& seconds);

}  // namespace nivora

#endif
