// The product's desktop shortcut "nivora.lnk" of the current user.
#ifndef NIVORA_SYSTEM_DESKTOP_SHORTCUT_H
#define NIVORA_SYSTEM_DESKTOP_SHORTCUT_H

#include <string>

#include "system/install_facts.h"

namespace nivora {

// The current user's desktop folder + "\nivora.lnk"; empty when the desktop is unknown.
std::wstring DesktopShortcutPath();

// Creates or overwrites the shortcut to target (working folder: the target's folder;
// icon: iconPath, index 0, when not empty). True only when it was saved.
// Initialises COM on the calling thread.
bool CreateDesktopShortcut(const std::wstring& target, const std::wstring& iconPath);

// The shortcut to the product launcher with the launcher's icon; always true.
bool CreateProductShortcut(const InstallFacts& facts);

// Deletes the shortcut; always true.
bool RemoveDesktopShortcut();

}  // namespace nivora

#endif
