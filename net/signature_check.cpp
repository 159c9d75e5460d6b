#include "net/signature_check.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/handles.h"
#include "net/publisher_signature.h"

namespace nivora {
namespace {

constexpr size_t kReadBlockBytes = 256 * 1024;

using Blake2b512 = std::array<uint8_t, crypto_generichash_BYTES_MAX>;

bool VerifiesMessage(const PublisherKey& key, const std::array<uint8_t, 64>& signature,
                     const uint8_t* message, size_t length) {
  return crypto_sign_verify_detached(signature.data(), message, length,
                                     key.publicKey.data()) == 0;
}

// Everything but the content: key id, algorithm, file name, timestamp and the global
// signature over the signature and the trusted comment.
bool ParseVouchingSignature(const PublisherKey& key, const std::string& signatureText,
                            const ExpectedSigning& expected, PublisherSignature& signature,
                            int64_t& signedAt) {
  // No sodium_init: it links every primitive's CPU-specific variants (about 100 KB of
  // installer.exe). The functions used here need no initialisation; BLAKE2b then runs
  // its portable code.
  std::string signedName;
  if (!ParsePublisherSignature(signatureText, signature) || signature.keyId != key.keyId ||
      signature.algorithm != SignatureAlgorithm::Prehashed ||
      !SignedFileName(signature, signedName) || signedName != expected.fileName ||
      !SignedTimestamp(signature, signedAt) || signedAt < expected.notBefore) {
    return false;
  }
  std::vector<uint8_t> covered(signature.signature.begin(), signature.signature.end());
  covered.insert(covered.end(), signature.trustedComment.begin(),
                 signature.trustedComment.end());
  return VerifiesMessage(key, signature.globalSignature, covered.data(), covered.size());
}

bool VerifiesPrehash(const PublisherKey& key, const PublisherSignature& signature,
                     crypto_generichash_state& state) {
  Blake2b512 hash;
  // The length must be the one given to crypto_generichash_init, 64 bytes in both callers.
  // Finalising ends the state, so it cannot be updated or finalised again.
  if (crypto_generichash_final(&state, hash.data(), hash.size()) != 0) return false;
  return VerifiesMessage(key, signature.signature, hash.data(), hash.size());
}

bool HashFileInto(const std::wstring& path, crypto_generichash_state& state) {
  UniqueFile file(_wfopen(path.c_str(), L"rb"));
  if (!file) return false;
  std::vector<uint8_t> block(kReadBlockBytes);
  size_t got = 0;
  while ((got = std::fread(block.data(), 1, block.size(), file.Get())) > 0) {
    crypto_generichash_update(&state, block.data(), got);
  }
  // fread returns 0 at the end of the file and on an error alike; only ferror tells a complete
  // hash from one cut short.
  return std::ferror(file.Get()) == 0;
}

void ReportSigningTime(int64_t time, int64_t* signedAt) {
  if (signedAt != nullptr) *signedAt = time;
}

}  // namespace

bool SignatureVouchesForBytes(const PublisherKey& key, const std::string& signatureText,
                              const Bytes& content, const ExpectedSigning& expected,
                              int64_t* signedAt) {
  PublisherSignature signature;
  int64_t time = 0;
  if (!ParseVouchingSignature(key, signatureText, expected, signature, time)) return false;
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(content.data()),
                            content.size());
  if (!VerifiesPrehash(key, signature, state)) return false;
  ReportSigningTime(time, signedAt);
  return true;
}

bool SignatureVouchesForFile(const PublisherKey& key, const std::string& signatureText,
                             const std::wstring& path, const ExpectedSigning& expected,
                             int64_t* signedAt) {
  PublisherSignature signature;
  int64_t time = 0;
  if (!ParseVouchingSignature(key, signatureText, expected, signature, time)) return false;
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  if (!HashFileInto(path, state) || !VerifiesPrehash(key, signature, state)) return false;
  ReportSigningTime(time, signedAt);
  return true;
}

}  // namespace nivora
