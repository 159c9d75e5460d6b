// What the system operations need to know about an installation. The engine fills
// it from its install service, so this layer never depends on the engine.
#ifndef NIVORA_SYSTEM_INSTALL_FACTS_H
#define NIVORA_SYSTEM_INSTALL_FACTS_H

#include <string>

namespace nivora {

struct InstallFacts {
  std::wstring installDir;             // install folder, no trailing backslash
  std::wstring resourceDir;            // resource folder, no trailing backslash
  std::wstring version;                // product version (widgetver of "Main"), may be empty
  bool autoStart = true;               // start the product with Windows
  bool legacyFound = false;            // an older-generation installation was detected
  std::wstring legacyProgramFolder;    // its program folder
  bool previousFound = false;          // a current-generation installation was detected
  std::wstring previousProgramFolder;  // its program folder ("InstallLocation", trimmed)
};

// The product launcher: folder, a backslash (unless it already ends in one), "Portal.exe".
std::wstring ProductLauncherPath(const std::wstring& installDir);

}  // namespace nivora

#endif
