// The manifest thread: fetches and parses the installation manifest and hands the
// module list to the service window.
#ifndef NIVORA_ENGINE_MANIFEST_THREAD_H
#define NIVORA_ENGINE_MANIFEST_THREAD_H

namespace nivora {

// Name of the manifest file, on the server and in the embedded package.
extern const wchar_t kManifestFileName[];

// Thread procedure; argument: the InstallService, whose mode, manifestBaseUrl and
// package were set by Init. Stores the manifest's bytes in rawManifest once they
// parse, then posts WM_SVC_MANIFEST_DONE to the service window: wParam 1 with a heap
// ModuleList, or wParam 0 and lParam 0 on any failure. Returns 0.
unsigned __stdcall ManifestThread(void* service);

}  // namespace nivora

#endif
