// Starting the installed product with the desktop user's rights.
#ifndef NIVORA_SYSTEM_PRODUCT_LAUNCH_H
#define NIVORA_SYSTEM_PRODUCT_LAUNCH_H

#include <shldisp.h>

#include <string>

namespace nivora {

// The desktop shell's IShellDispatch2 (reached through the shell windows collection),
// or null. The caller owns the reference. Needs COM initialised on the thread.
IShellDispatch2* GetDesktopShellDispatch();

// Asks the desktop shell to open the file; true when it accepted.
bool LaunchAsDesktopUser(const std::wstring& path);

// Starts the launcher of installDir through the desktop shell, else with ShellExecuteW.
void LaunchProduct(const std::wstring& installDir);

}  // namespace nivora

#endif
