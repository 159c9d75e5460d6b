/*
 * Places the manifest's bytes in the data folder under a fixed file name.
 */
#include "engine/component_config_file.h"

#include "common/data_folder.h"
#include "common/paths.h"
#include "engine/manifest_thread.h"

namespace nivora {

std::wstring ComponentConfigFilePath() {
  return EnsureTrailingBackslash(GetDataFolder()) + kManifestFileName;
}

bool WriteComponentConfigFile(const Bytes& rawManifest) {
  std::wstring dataFolder = GetDataFolder();
  // The folders come first because the file needs its parent; only the write decides the result.
  CreateFolderTree(dataFolder);
  CreateFolderTree(EnsureTrailingBackslash(dataFolder) + L"Data");
  return WriteFileBytes(ComponentConfigFilePath(), rawManifest);
}

}  // namespace nivora
