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

// Starts the launcher of installDir with this process's own rights (ShellExecuteW): what
// LaunchProduct falls back to when no desktop shell answers.
void LaunchProductDirectly(const std::wstring& installDir);

// Starts the launcher of installDir through the desktop shell, else directly.
void LaunchProduct(const std::wstring& installDir);

}  // namespace nivora

#endif
