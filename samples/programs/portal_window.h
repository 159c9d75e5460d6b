// Portal.exe's small window: it tells that the product started and from where, and
// closes itself after the showing time unless the program was told to stay.
#ifndef NIVORA_SAMPLES_PROGRAMS_PORTAL_WINDOW_H
#define NIVORA_SAMPLES_PROGRAMS_PORTAL_WINDOW_H

#include <windows.h>

#include <string>

#include "samples/programs/run_options.h"

namespace nivora {

// Window class and title, so that tests can find the window.
constexpr wchar_t kPortalWindowClass[] = L"NivoraPortalWindow";
constexpr wchar_t kPortalWindowTitle[] = L"Nivora Portal";

// Shows the window and runs the message loop until it is closed; returns the exit code.
int RunPortalWindow(HINSTANCE instance, const std::wstring& programPath, const RunOptions& options,
                    int showCommand);

}  // namespace nivora

#endif
