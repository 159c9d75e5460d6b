/*
 * Decides whether fetched content may be used, by its detached minisign signature. The constructor
 * parses the key once; AcceptsBytes and AcceptsFile then fetch the signature on each call and have
 * it verified against the content and the name taken from the URL. Any failure on the way rejects
 * the content.
 */
#include "engine/publisher_check.h"

#include "build_settings.h"
#include "common/text.h"
#include "net/http_get_to_memory.h"
#include "net/signature_check.h"

namespace nivora {
namespace {

const wchar_t kSignatureSuffix[] = L".minisig";
// A minisign signature is a few hundred bytes; anything far larger is no signature.
constexpr size_t kSignatureMaxBytes = 16 * 1024;

}  // namespace

std::string BuiltInPublisherKey() { return NIVORA_PUBLISHER_KEY; }

std::string SignedNameOfUrl(const std::wstring& url) {
  // The query goes first, so that a slash inside it is not taken for a path separator:
  // "p/a.7z?v=1/2" gives "a.7z".
  const std::wstring path = url.substr(0, url.find_first_of(L"?#"));
  const size_t slash = path.rfind(L'/');
  return WideToUtf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

PublisherCheck::PublisherCheck(const std::string& keyText) : enabled_(!keyText.empty()) {
  // A key that is given but does not parse leaves the check enabled, so FetchSignature fails
  // before any request.
  keyValid_ = enabled_ && ParsePublisherKey(keyText, key_);
}

bool PublisherCheck::FetchSignature(const std::wstring& url, std::string& signatureText) const {
  Bytes bytes;
  if (!keyValid_ || !HttpGetToMemory(url + kSignatureSuffix, &bytes).Perform() ||
      bytes.size() > kSignatureMaxBytes) {
    return false;
  }
  signatureText.assign(bytes.begin(), bytes.end());
  return true;
}

bool PublisherCheck::AcceptsBytes(const std::wstring& url, const Bytes& content) const {
  if (!enabled_) return true;
  std::string signature;
  return FetchSignature(url, signature) &&
         SignatureVouchesForBytes(key_, signature, content, SignedNameOfUrl(url));
}

bool PublisherCheck::AcceptsFile(const std::wstring& url, const std::wstring& path) const {
  if (!enabled_) return true;
  std::string signature;
  return FetchSignature(url, signature) &&
         SignatureVouchesForFile(key_, signature, path, SignedNameOfUrl(url));
}

}  // namespace nivora
