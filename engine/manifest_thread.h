// The manifest thread: fetches and parses the installation manifest and hands the
// module list to the service window.
#ifndef NIVORA_ENGINE_MANIFEST_THREAD_H
#define NIVORA_ENGINE_MANIFEST_THREAD_H

#include <windows.h>

#include <cstdint>
#include <string>

#include "engine/install_mode.h"

namespace nivora {

// Name of the manifest file, on the server and in the embedded package.
extern const wchar_t kManifestFileName[];

// What one manifest request reads, copied on the user-interface thread when it starts:
// the thread never reads the service, so the process may end while it runs.
struct ManifestRequest {
  HWND serviceWindow = nullptr;
  InstallMode mode = InstallMode::Online;
  std::wstring manifestBaseUrl;
  const void* packageData = nullptr;  // the embedded package, part of the executable
  uint32_t packageSize = 0;
  std::string publisherKey;  // empty: nothing is checked
};

// Thread procedure started with a heap ManifestRequest, which it takes over. Once the
// manifest's bytes parse it posts them as WM_SVC_MANIFEST_TEXT; then it posts
// WM_SVC_MANIFEST_DONE to the service window: wParam 1 with a heap ModuleList, or
// wParam 0 and lParam 0 on any failure. Returns 0.
unsigned __stdcall ManifestThread(void* request);

}  // namespace nivora

#endif
