// Whether a minisign signature vouches for fetched content under the publisher's key:
// same key id, the trusted comment names the file, the global signature covers the
// signature and the trusted comment, and the file signature covers the content.
#ifndef NIVORA_NET_SIGNATURE_CHECK_H
#define NIVORA_NET_SIGNATURE_CHECK_H

#include <string>

#include "common/files.h"
#include "net/publisher_key.h"

namespace nivora {

// fileName is the name the content was fetched under (UTF-8), which the trusted
// comment's "file:" field must equal, so a signature of another file vouches for
// nothing here.
bool SignatureVouchesForBytes(const PublisherKey& key, const std::string& signatureText,
                              const Bytes& content, const std::string& fileName);
// As above for a file on disk, read block by block for the prehashed algorithm, so a
// package of any size is never held in memory.
bool SignatureVouchesForFile(const PublisherKey& key, const std::string& signatureText,
                             const std::wstring& path, const std::string& fileName);

}  // namespace nivora

#endif
