// The install server's base URL: the built-in default, or the override that
// devconfig.ini in the data folder holds.
#ifndef NIVORA_ENGINE_MANIFEST_BASE_URL_H
#define NIVORA_ENGINE_MANIFEST_BASE_URL_H

#include <string>

namespace nivora {

// Section "install", key "urlrequest" of devconfig.ini in the data folder; the
// built-in default when the file, section or key is missing, and always in a release
// build without a publisher key. The manifest's file name is appended directly, so an
// override must end with "/".
std::wstring ReadManifestBaseUrl();

}  // namespace nivora

#endif
