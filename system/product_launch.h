// Starting the installed product, and the licence page's browser, with the desktop
// user's rights. The installer runs elevated; what it starts must not: the product and
// its browser component would run as administrator from a folder the user can write.
#ifndef NIVORA_SYSTEM_PRODUCT_LAUNCH_H
#define NIVORA_SYSTEM_PRODUCT_LAUNCH_H

#include <shldisp.h>

#include <string>

#include "common/handles.h"

namespace nivora {

// The desktop shell's IShellDispatch2 (reached through the shell windows collection),
// or null. The caller owns the reference. Needs COM initialised on the thread.
IShellDispatch2* GetDesktopShellDispatch();

// Asks the desktop shell to open the file or address; true when it accepted.
bool LaunchAsDesktopUser(const std::wstring& target);

// True when this process runs elevated (also when that cannot be told).
bool IsProcessElevated();

// A primary token of the desktop shell's process (the window GetShellWindow names, else
// Explorer in this session), which runs with the logged-on user's own rights; invalid
// when there is none, or its token is elevated under another account (a service's).
UniqueHandle OpenDesktopShellToken();

// The ways to start something as the desktop user, in the order they are tried. Tests
// replace them to take each branch whatever Wine says about elevation.
struct DesktopLaunchWays {
  bool (*askDesktopShell)(const std::wstring& target);
  bool (*isElevated)();
  UniqueHandle (*openShellToken)();
};
// The system's own: LaunchAsDesktopUser, IsProcessElevated, OpenDesktopShellToken.
DesktopLaunchWays SystemLaunchWays();

enum class LaunchOutcome {
  kStarted,
  kNoUnelevatedWay,  // nothing was started: it would have run elevated
  kFailed,           // a way was there, and starting failed
};

// The command line that starts the target: a program's quoted path, or for an address
// ("scheme://...") the command its scheme is opened with, the address in place of "%1"
// (added at the end when the command has no "%1"). Empty when none is registered.
std::wstring DesktopCommandLine(const std::wstring& target);

// Starts the target (a program or an address) as the desktop user: through the desktop
// shell; when it does not answer, directly if this process is not elevated, otherwise
// with the desktop shell's token (CreateProcessWithTokenW). Never with this process's
// elevated rights: without any of these ways nothing starts.
LaunchOutcome StartAsDesktopUser(const std::wstring& target,
                                 const DesktopLaunchWays& ways = SystemLaunchWays());

// Starts the launcher of installDir as the desktop user (StartAsDesktopUser).
LaunchOutcome LaunchProduct(const std::wstring& installDir,
                            const DesktopLaunchWays& ways = SystemLaunchWays());

}  // namespace nivora

#endif
