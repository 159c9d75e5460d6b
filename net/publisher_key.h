// The publisher's minisign public key, from which the installer accepts signatures.
#ifndef NIVORA_NET_PUBLISHER_KEY_H
#define NIVORA_NET_PUBLISHER_KEY_H

#include <array>
#include <cstdint>
#include <string>

namespace nivora {

constexpr size_t kMinisignKeyIdBytes = 8;
constexpr size_t kEd25519PublicKeyBytes = 32;

using MinisignKeyId = std::array<uint8_t, kMinisignKeyIdBytes>;

struct PublisherKey {
  MinisignKeyId keyId{};
  std::array<uint8_t, kEd25519PublicKeyBytes> publicKey{};
};

// Reads the key line ("Ed", key id and public key in base64) or a whole key file:
// an "untrusted comment:" line and the key line. False for anything else.
bool ParsePublisherKey(const std::string& text, PublisherKey& key);

}  // namespace nivora

#endif
