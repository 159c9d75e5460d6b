/*
 * Records a finished installation, cleaning up after the older generation first. The clean-up
 * deletes under the same names that are written afterwards, so running it later would remove the
 * new records.
 */
#include "system/product_registration.h"

#include "system/desktop_shortcut.h"
#include "system/registry_records.h"

namespace nivora {

void RegisterProduct(const InstallFacts& facts) {
  if (facts.legacyFound) {
    RemoveUninstallEntry();
    DisableAutoStart();
    RemoveDesktopShortcut();
    RemoveDesktopMenu();
  }
  WriteUninstallEntry(facts);
  WriteProductKey(facts);
  WriteDataFolderValue();  // after WriteProductKey, which creates the key it needs
  if (facts.autoStart) {
    EnableAutoStart(facts);
  } else {
    // Also clears a Run value that an earlier installation left behind.
    DisableAutoStart();
  }
  CreateProductShortcut(facts);
}

}  // namespace nivora
