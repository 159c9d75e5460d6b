// The registration step at the end of a successful installation.
#ifndef NIVORA_SYSTEM_PRODUCT_REGISTRATION_H
#define NIVORA_SYSTEM_PRODUCT_REGISTRATION_H

#include "system/install_facts.h"

namespace nivora {

// Older-generation clean-up first (uninstall entry, Run value, desktop shortcut,
// desktop menu) when legacyFound; then the uninstall entry, the product key, the data
// folder value, the Run value (written or deleted after autoStart) and the desktop
// shortcut. Results are not inspected. Initialises COM on the calling thread.
void RegisterProduct(const InstallFacts& facts);

}  // namespace nivora

#endif
