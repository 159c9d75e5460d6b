// Whether a resource folder already holds a wallpaper theme.
#ifndef NIVORA_SYSTEM_RESOURCE_THEME_H
#define NIVORA_SYSTEM_RESOURCE_THEME_H

#include <string>

namespace nivora {

// True when no direct subfolder holds "theme.nivo" (also for a missing or empty folder).
bool ResourceFolderLacksTheme(const std::wstring& folder);

}  // namespace nivora

#endif
