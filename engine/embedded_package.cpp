/*
 * Locates the package resource and picks the install mode from its size alone.
 */
#include "engine/embedded_package.h"

namespace nivora {

EmbeddedPackage FindEmbeddedPackage(HMODULE module) {
  EmbeddedPackage package;
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(kEmbeddedPackageResourceId),
                                 RT_RCDATA);
  if (resource == nullptr) return package;
  HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr) return package;
  package.data = LockResource(loaded);
  package.size = package.data ? SizeofResource(module, resource) : 0;
  // 10239 bytes stay Online and 10240 give LocalPackage; data and size are filled in either way.
  if (package.size >= kMinEmbeddedPackageBytes) package.mode = InstallMode::LocalPackage;
  return package;
}

}  // namespace nivora
