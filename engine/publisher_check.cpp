#include "engine/publisher_check.h"

#include "build_settings.h"
#include "common/text.h"
#include "engine/plain_file_name.h"
#include "net/http_get_to_memory.h"
#include "net/signature_check.h"

namespace nivora {
namespace {

const wchar_t kSignatureSuffix[] = L".minisig";
// A minisign signature is a few hundred bytes; anything far larger is no signature.
constexpr size_t kSignatureMaxBytes = 16 * 1024;

// What a signature of the file at url must say: its name, signed no earlier than
// notBefore. False for an address whose name no file can have.
bool ExpectedSigningOf(const std::wstring& url, int64_t notBefore, ExpectedSigning& expected) {
  const std::wstring name = PlainFileNameOf(url);
  expected.fileName = WideToUtf8(name);
  expected.notBefore = notBefore;
  return !name.empty();
}

}  // namespace

std::string BuiltInPublisherKey() { return NIVORA_PUBLISHER_KEY; }

int64_t BuiltInMinManifestTime() { return NIVORA_MIN_MANIFEST_TIME; }

std::wstring SignatureUrlOf(const std::wstring& url) {
  std::wstring signatureUrl = url;
  const size_t queryOrFragment = url.find_first_of(L"?#");
  signatureUrl.insert(queryOrFragment == std::wstring::npos ? url.size() : queryOrFragment,
                      kSignatureSuffix);
  return signatureUrl;
}

PublisherCheck::PublisherCheck(const std::string& keyText, int64_t notBefore)
    : enabled_(!keyText.empty()), notBefore_(notBefore) {
  keyValid_ = enabled_ && ParsePublisherKey(keyText, key_);
}

bool PublisherCheck::FetchSignature(const std::wstring& url, std::string& signatureText) const {
  Bytes bytes;
  if (!keyValid_ || !HttpGetToMemory(SignatureUrlOf(url), &bytes, kSignatureMaxBytes).Perform()) {
    return false;
  }
  signatureText.assign(bytes.begin(), bytes.end());
  return true;
}

bool PublisherCheck::AcceptsBytes(const std::wstring& url, const Bytes& content,
                                  int64_t* signedAt) const {
  if (signedAt != nullptr) *signedAt = 0;
  if (!enabled_) return true;
  ExpectedSigning expected;
  std::string signature;
  return ExpectedSigningOf(url, notBefore_, expected) && FetchSignature(url, signature) &&
         SignatureVouchesForBytes(key_, signature, content, expected, signedAt);
}

bool PublisherCheck::AcceptsFile(const std::wstring& url, const std::wstring& path) const {
  if (!enabled_) return true;
  ExpectedSigning expected;
  std::string signature;
  return ExpectedSigningOf(url, notBefore_, expected) && FetchSignature(url, signature) &&
         SignatureVouchesForFile(key_, signature, path, expected);
}

}  // namespace nivora
