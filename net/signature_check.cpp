/*
 * Decides whether a minisign signature by the given key covers some content under an expected file
 * name. Both entry points first check everything but the content through ParseVouchingSignature,
 * then let the algorithm named in the signature choose the message: the content itself for Plain,
 * its 64-byte BLAKE2b hash for Prehashed. Bytes in memory are used directly; a file is mapped for
 * Plain and read in blocks for Prehashed. Any failure to open, read or map the file gives false,
 * the same as a signature that does not match.
 */
#include "net/signature_check.h"

#include <windows.h>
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

// Lets UniqueResource own a mapped view; null is the invalid value because MapViewOfFile returns
// null on failure.
struct MappedViewTraits {
  using Type = const void*;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type view) { return view != nullptr; }
  static void Close(Type view) { UnmapViewOfFile(view); }
};
using UniqueMappedView = UniqueResource<MappedViewTraits>;

using Blake2b512 = std::array<uint8_t, crypto_generichash_BYTES_MAX>;

bool VerifiesMessage(const PublisherKey& key, const std::array<uint8_t, 64>& signature,
                     const uint8_t* message, size_t length) {
  return crypto_sign_verify_detached(signature.data(), message, length,
                                     key.publicKey.data()) == 0;
}

// Everything but the content: key id, file name and the global signature over the
// signature and the trusted comment.
bool ParseVouchingSignature(const PublisherKey& key, const std::string& signatureText,
                            const std::string& fileName, PublisherSignature& signature) {
  // No sodium_init: it links every primitive's CPU-specific variants (about 100 KB of
  // installer.exe). The functions used here need no initialisation; BLAKE2b then runs
  // its portable code.
  std::string signedName;
  // The parse must come first, since the later tests read the fields it fills. The name must match
  // fileName exactly, case included.
  if (!ParsePublisherSignature(signatureText, signature) || signature.keyId != key.keyId ||
      !SignedFileName(signature, signedName) || signedName != fileName) {
    return false;
  }
  // The global signature's message is the 64 signature bytes followed by the trusted comment
  // without its prefix: a 20-byte comment gives 84 bytes.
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

// The plain algorithm signs the whole message at once: the file is mapped rather than
// read, and one too large for the address space fails.
bool VerifiesMappedFile(const PublisherKey& key, const PublisherSignature& signature,
                        const std::wstring& path) {
  // Sharing for reading only keeps others from opening the file for writing while it is being
  // verified.
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size = {};
  if (!file || !GetFileSizeEx(file.Get(), &size)) return false;
  // Windows cannot map an empty file, so the empty message is verified without a mapping.
  if (size.QuadPart == 0) return VerifiesMessage(key, signature.signature, nullptr, 0);
  // Matters in a 32-bit build, where the cast to size_t below would otherwise cut the size.
  if (static_cast<uint64_t>(size.QuadPart) > SIZE_MAX) return false;
  UniqueHandle mapping(CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping) return false;
  // Zero offset and length map the whole file. The view is declared last, so it is unmapped before
  // the mapping and the file are closed.
  UniqueMappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
  if (!view) return false;
  return VerifiesMessage(key, signature.signature, static_cast<const uint8_t*>(view.Get()),
                         static_cast<size_t>(size.QuadPart));
}

}  // namespace

bool SignatureVouchesForBytes(const PublisherKey& key, const std::string& signatureText,
                              const Bytes& content, const std::string& fileName) {
  PublisherSignature signature;
  if (!ParseVouchingSignature(key, signatureText, fileName, signature)) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
  if (signature.algorithm == SignatureAlgorithm::Plain) {
    return VerifiesMessage(key, signature.signature, bytes, content.size());
  }
  crypto_generichash_state state;
  // No key, and the full 64-byte output: the hash a prehashed signature is made over.
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  crypto_generichash_update(&state, bytes, content.size());
  return VerifiesPrehash(key, signature, state);
}

bool SignatureVouchesForFile(const PublisherKey& key, const std::string& signatureText,
                             const std::wstring& path, const std::string& fileName) {
  PublisherSignature signature;
  if (!ParseVouchingSignature(key, signatureText, fileName, signature)) return false;
  if (signature.algorithm == SignatureAlgorithm::Plain) {
    return VerifiesMappedFile(key, signature, path);
  }
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  // The order matters: the hash is finalised and compared only after the whole file was read
  // without error.
  return HashFileInto(path, state) && VerifiesPrehash(key, signature, state);
}

}  // namespace nivora
