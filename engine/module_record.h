// One installable component, built from one element of the installation manifest.
#ifndef NIVORA_ENGINE_MODULE_RECORD_H
#define NIVORA_ENGINE_MODULE_RECORD_H

#include <cstdint>
#include <string>
#include <vector>

#include "common/files.h"

namespace nivora {

// A plain value: lists of it are copied between the threads with the messages. A
// default-constructed record stands for a module that does not exist.
struct ModuleRecord {
  bool isArchive = false;  // the package is an archive extracted into installFolder
  bool selected = false;   // to be installed
  bool hidden = false;     // not shown in the module list, always installed
  bool locked = false;     // present in an earlier installation: cannot be unticked
  bool extracted = false;  // extracted in the current run
  int64_t downloadSize = 0;  // package bytes; -1 when the server announced no length
  int64_t unzipSize = 0;     // disk space the unpacked component needs
  int64_t downloaded = 0;    // package bytes received so far
  std::wstring id;
  std::wstring appPath;  // the component's identity
  std::wstring widgetver;
  std::wstring name;
  std::wstring desc;
  std::wstring md5;
  std::wstring downLoadUrl;  // a local path in the local package mode
  std::wstring smallEnableImgUrl;
  std::wstring introduceVideoUrl;
  std::wstring configUrl;
  Bytes iconBytes;            // the image found at smallEnableImgUrl
  std::wstring packageFile;   // where the package is downloaded to
  std::wstring installFolder;  // where the package is extracted to (the install folder)
  std::vector<std::wstring> secondAppNames;  // processes to stop before installing
  std::vector<std::wstring> thirdAppNames;
  std::wstring defaultPaperUrl;
  std::wstring resourceUrl;
  int64_t defaultPaperUnzipSize = 0;
};

using ModuleList = std::vector<ModuleRecord>;

}  // namespace nivora

#endif
