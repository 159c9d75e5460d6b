// Verification of a component package against the MD5 the manifest gives for it, so
// that no package that differs from the published one is ever unpacked.
#ifndef NIVORA_ENGINE_PACKAGE_CHECK_H
#define NIVORA_ENGINE_PACKAGE_CHECK_H

#include <string>

namespace nivora {

// True for 32 hexadecimal digits, in either case.
bool IsMd5Text(const std::wstring& text);

// The file's MD5 as 32 lower-case hexadecimal digits; empty when it cannot be read.
std::wstring FileMd5Text(const std::wstring& path);

// True when md5 is no MD5 text (the manifest gives nothing to check against) or when
// the package's MD5 equals it, letter case ignored. False for a package that differs
// or cannot be read.
bool PackageMatchesMd5(const std::wstring& packagePath, const std::wstring& md5);

}  // namespace nivora

#endif
