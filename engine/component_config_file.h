// The component configuration file: the installed product learns its components from
// a byte-exact copy of the installation manifest in its data folder.
#ifndef NIVORA_ENGINE_COMPONENT_CONFIG_FILE_H
#define NIVORA_ENGINE_COMPONENT_CONFIG_FILE_H

#include <string>

#include "common/files.h"

namespace nivora {

// data folder\widgets_config.nivo
std::wstring ComponentConfigFilePath();

// Creates the data folder and its empty subfolder "Data", and replaces the file with
// rawManifest, unchanged. False when the file cannot be written. The install thread
// calls it once per process, at the start of its first attempt.
bool WriteComponentConfigFile(const Bytes& rawManifest);

}  // namespace nivora

#endif
