// The local package mode: the manifest and every component package come from a 7z
// package embedded in the installer, unpacked into a temporary folder.
#ifndef NIVORA_ENGINE_LOCAL_PACKAGE_H
#define NIVORA_ENGINE_LOCAL_PACKAGE_H

#include <cstdint>
#include <string>

namespace nivora {

// Name of the folder in the package folder that receives the unpacked package.
extern const wchar_t kLocalPackageFolderName[];

// The package folder's subfolder of that name (not created here); empty without a
// package folder.
std::wstring LocalPackageFolder();

// Empties the folder and unpacks the package bytes into it, from a copy written to the
// package folder and sealed while it is unpacked. False when the bytes cannot be
// written or unpacked, or the folder is empty.
bool UnpackLocalPackage(const void* data, uint32_t size, const std::wstring& folder);

// Where a file named by the manifest lies in the unpacked package: the folder, a
// backslash and the URL's last path segment (after its last "/" or backslash), so the
// path never leaves the folder. The folder with a trailing backslash for an empty URL
// and for a segment that is no plain file name (PlainFileNameOf).
std::wstring LocalPackagePath(const std::wstring& folder, const std::wstring& url);

}  // namespace nivora

#endif
