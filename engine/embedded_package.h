// The component package an installer may carry as its resource RCDATA 114; it decides
// the install mode.
#ifndef NIVORA_ENGINE_EMBEDDED_PACKAGE_H
#define NIVORA_ENGINE_EMBEDDED_PACKAGE_H

#include <windows.h>

#include <cstdint>

#include "engine/install_mode.h"

namespace nivora {

constexpr int kEmbeddedPackageResourceId = 114;
// A smaller resource is a placeholder: the installer then works online.
constexpr uint32_t kMinEmbeddedPackageBytes = 10240;

struct EmbeddedPackage {
  InstallMode mode = InstallMode::Online;
  const void* data = nullptr;  // the resource's bytes, valid while module stays loaded
  uint32_t size = 0;
};

// The resource RCDATA 114 of module: LocalPackage when it loads and holds at least
// kMinEmbeddedPackageBytes, Online otherwise (with whatever was found).
EmbeddedPackage FindEmbeddedPackage(HMODULE module);

}  // namespace nivora

#endif
