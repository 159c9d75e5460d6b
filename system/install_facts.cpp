/*
 * Builds the launcher path that the shortcut and launch code share.
 */
#include "system/install_facts.h"

#include "common/paths.h"

namespace nivora {

std::wstring ProductLauncherPath(const std::wstring& installDir) {
  return EnsureTrailingBackslash(installDir) + L"Portal.exe";
}

}  // namespace nivora
