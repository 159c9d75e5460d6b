#include "net/publisher_signature.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "net/minisign_text.h"

namespace nivora {
namespace {

const char kUntrustedCommentPrefix[] = "untrusted comment: ";
const char kTrustedCommentPrefix[] = "trusted comment: ";
const char kFileField[] = "file:";
const char kTimestampField[] = "timestamp:";
constexpr size_t kAlgorithmBytes = 2;
// 2 + 8 + 64 = 74 bytes, so 100 base64 characters with one "=" at the end.
constexpr size_t kSignatureLineBytes =
    kAlgorithmBytes + kMinisignKeyIdBytes + kEd25519SignatureBytes;
// minisign's own limit for the trusted comment.
constexpr size_t kTrustedCommentMaxBytes = 8192;

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool ParseAlgorithm(const uint8_t* bytes, SignatureAlgorithm& algorithm) {
  // The two marks differ only in the case of the second letter, so the comparison must stay
  // case-sensitive.
  if (std::memcmp(bytes, "ED", kAlgorithmBytes) == 0) {
    algorithm = SignatureAlgorithm::Prehashed;
  } else if (std::memcmp(bytes, "Ed", kAlgorithmBytes) == 0) {
    algorithm = SignatureAlgorithm::Plain;
  } else {
    return false;
  }
  return true;
}

bool ParseSignatureLine(const std::string& line, PublisherSignature& signature) {
  uint8_t bytes[kSignatureLineBytes];
  if (!DecodeExactBase64(line, bytes, sizeof bytes)) return false;
  if (!ParseAlgorithm(bytes, signature.algorithm)) return false;
  std::memcpy(signature.keyId.data(), bytes + kAlgorithmBytes, kMinisignKeyIdBytes);
  std::memcpy(signature.signature.data(), bytes + kAlgorithmBytes + kMinisignKeyIdBytes,
              kEd25519SignatureBytes);
  return true;
}

bool ParseTrustedComment(const std::string& line, std::string& comment) {
  if (!StartsWith(line, kTrustedCommentPrefix)) return false;
  comment = line.substr(std::strlen(kTrustedCommentPrefix));
  return comment.size() <= kTrustedCommentMaxBytes;
}

// The value of the comment's one field that starts with prefix.
bool OneField(const std::string& comment, const char* prefix, std::string& value) {
  int found = 0;
  size_t start = 0;
  while (start <= comment.size()) {
    size_t end = comment.find('\t', start);
    if (end == std::string::npos) end = comment.size();
    const std::string field = comment.substr(start, end - start);
    if (StartsWith(field, prefix)) {
      value = field.substr(std::strlen(prefix));
      ++found;
    }
    start = end + 1;
  }
  return found == 1;
}

}  // namespace

bool ParsePublisherSignature(const std::string& text, PublisherSignature& signature) {
  const std::vector<std::string> lines = MinisignLines(text);
  // The checks run in line order and fill signature as they go, so after false it may be partly
  // overwritten.
  return lines.size() == 4 && StartsWith(lines[0], kUntrustedCommentPrefix) &&
         ParseSignatureLine(lines[1], signature) &&
         ParseTrustedComment(lines[2], signature.trustedComment) &&
         DecodeExactBase64(lines[3], signature.globalSignature.data(),
                           signature.globalSignature.size());
}

bool SignedFileName(const PublisherSignature& signature, std::string& name) {
  return OneField(signature.trustedComment, kFileField, name);
}

bool SignedTimestamp(const PublisherSignature& signature, int64_t& seconds) {
  std::string digits;
  if (!OneField(signature.trustedComment, kTimestampField, digits) || digits.empty()) {
    return false;
  }
  constexpr int64_t kMax = INT64_MAX;
  int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    const int digit = c - '0';
    if (value > (kMax - digit) / 10) return false;
    value = value * 10 + digit;
  }
  seconds = value;
  return true;
}

}  // namespace nivora
