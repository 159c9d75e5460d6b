// Messages of the install engine and the heap records they carry. Worker threads post
// WM_SVC_* to the service window; the service window posts WM_UI_* to the main
// window. The sender allocates each record with new; the receiver of the message owns
// it and deletes it.
#ifndef NIVORA_ENGINE_SERVICE_MESSAGES_H
#define NIVORA_ENGINE_SERVICE_MESSAGES_H

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/files.h"

namespace nivora {

// wParam 1 with a heap ModuleList, or 0 with lParam 0 when the manifest failed.
constexpr UINT WM_SVC_MANIFEST_DONE = WM_USER + 2;
// wParam 0, MigrationProgress.
constexpr UINT WM_SVC_MIGRATION_PROGRESS = WM_USER + 3;
// wParam 1 progress, 0 a failed download; RawDownloadProgress.
constexpr UINT WM_SVC_DOWNLOAD_PROGRESS = WM_USER + 4;
// wParam 1 one module extracted, 0 a failed extraction; RawExtractProgress.
constexpr UINT WM_SVC_EXTRACT_PROGRESS = WM_USER + 5;
// wParam 0, lParam 0.
constexpr UINT WM_SVC_INSTALL_DONE = WM_USER + 6;
// wParam 0, a heap AcceptedManifest: the manifest that parsed, posted before the
// WM_SVC_MANIFEST_DONE of the same request.
constexpr UINT WM_SVC_MANIFEST_TEXT = WM_USER + 7;

// wParam 1 the module list is ready, 0 the manifest failed; lParam 0.
constexpr UINT WM_UI_MANIFEST_RESULT = WM_USER + 257;
// wParam 0, MigrationProgress.
constexpr UINT WM_UI_MIGRATION_PROGRESS = WM_USER + 258;
// wParam 1 progress, 0 the download failed; DownloadProgress.
constexpr UINT WM_UI_DOWNLOAD_PROGRESS = WM_USER + 259;
// wParam 1 progress, 0 the extraction failed; ExtractProgress.
constexpr UINT WM_UI_EXTRACT_PROGRESS = WM_USER + 260;
// wParam 0, lParam 0.
constexpr UINT WM_UI_INSTALL_FINISHED = WM_USER + 261;

struct MigrationProgress {
  int percent = 0;
  int done = 0;   // items handled so far
  int total = 0;  // items to handle
  std::wstring source;       // the folder or file just moved
  std::wstring destination;  // the new resource folder
};

// One package's progress as the HTTP client reports it.
struct AcceptedManifest {
  Bytes text;            // its bytes, unchanged
  int64_t signedAt = 0;  // its signature's time, Unix seconds; 0 when not checked
};

struct RawDownloadProgress {
  int percent = 0;          // not used
  int64_t downloaded = 0;   // bytes of this package, the resumed part included
  int64_t total = 0;        // size of this package
  int tag = 0;              // always 0
  std::wstring name;        // appPath of the module
};

// The download stage over all selected packages.
struct DownloadProgress {
  int percent = 0;
  int64_t downloaded = 0;  // bytes of all selected packages
  int64_t total = 0;       // sum of the selected modules' downloadSize
  std::wstring name;       // appPath of the module being downloaded
};

struct RawExtractProgress {
  int percent = 0;  // 100 on success, 0 on failure
  int64_t reserved1 = 0;
  int64_t reserved2 = 0;
  std::wstring name;  // appPath
};

// The extraction stage over the selected modules.
struct ExtractProgress {
  int percent = 0;
  int extracted = 0;  // selected modules extracted so far
  int selected = 0;   // selected modules
  std::wstring name;  // appPath
};

// Posts a message carrying a heap record, which the receiver then owns. When there is
// no window or the post fails nobody will receive it, so it is freed here instead of
// leaking (a null window would turn it into a thread message of the sender).
template <typename Record>
bool PostRecord(HWND window, UINT message, WPARAM wParam, std::unique_ptr<Record> record) {
  if (window == nullptr) return false;
  if (!PostMessageW(window, message, wParam, reinterpret_cast<LPARAM>(record.get()))) return false;
  record.release();
  return true;
}

// Takes over the heap record that a received message carries.
template <typename Record>
std::unique_ptr<Record> TakeRecord(LPARAM lParam) {
  return std::unique_ptr<Record>(reinterpret_cast<Record*>(lParam));
}

}  // namespace nivora

#endif
