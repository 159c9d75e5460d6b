// Where the manifest and the component packages come from.
#ifndef NIVORA_ENGINE_INSTALL_MODE_H
#define NIVORA_ENGINE_INSTALL_MODE_H

namespace nivora {

enum class InstallMode {
  Online = 0,        // the install server, over HTTP
  LocalPackage = 1,  // the 7z package embedded in the installer executable
};

}  // namespace nivora

#endif
