/*
 * Splits a minisign public key text into lines, decodes the key line and copies its key id and
 * public key into a PublisherKey. The line count picks the form: one line is the bare key, two are
 * a comment and the key.
 */
#include "net/publisher_key.h"

#include <cstring>
#include <vector>

#include "net/minisign_text.h"

namespace nivora {
namespace {

const char kUntrustedCommentPrefix[] = "untrusted comment: ";
const char kKeyAlgorithm[] = "Ed";
constexpr size_t kAlgorithmBytes = 2;
// 2 + 8 + 32 = 42 bytes, which is 56 base64 characters without padding.
constexpr size_t kKeyLineBytes = kAlgorithmBytes + kMinisignKeyIdBytes + kEd25519PublicKeyBytes;

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool ParseKeyLine(const std::string& line, PublisherKey& key) {
  uint8_t bytes[kKeyLineBytes];
  if (!DecodeExactBase64(line, bytes, sizeof bytes)) return false;
  if (std::memcmp(bytes, kKeyAlgorithm, kAlgorithmBytes) != 0) return false;
  // Written only after both checks, so a refused line leaves key unchanged.
  std::memcpy(key.keyId.data(), bytes + kAlgorithmBytes, kMinisignKeyIdBytes);
  std::memcpy(key.publicKey.data(), bytes + kAlgorithmBytes + kMinisignKeyIdBytes,
              kEd25519PublicKeyBytes);
  return true;
}

}  // namespace

bool ParsePublisherKey(const std::string& text, PublisherKey& key) {
  const std::vector<std::string> lines = MinisignLines(text);
  if (lines.size() == 1) return ParseKeyLine(lines[0], key);
  return lines.size() == 2 && StartsWith(lines[0], kUntrustedCommentPrefix) &&
         ParseKeyLine(lines[1], key);
}

}  // namespace nivora
