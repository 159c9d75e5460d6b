#include "engine/manifest_thread.h"

#include <json/reader.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "common/files.h"
#include "engine/local_package.h"
#include "engine/manifest_records.h"
#include "engine/package_source.h"
#include "engine/publisher_check.h"
#include "engine/service_messages.h"
#include "net/http_get_to_memory.h"
#include "system/accepted_manifest_time.h"

namespace nivora {

const wchar_t kManifestFileName[] = L"widgets_config.nivo";

namespace {

// A manifest is a list of components, a few kilobytes.
constexpr size_t kManifestMaxBytes = 4 * 1024 * 1024;

// No manifest signed before the newest one this machine installed from, nor before the
// installer's own floor, is taken: an older signed release never replaces a newer one.
int64_t OldestAcceptedManifestTime() {
  return std::max(BuiltInMinManifestTime(), ReadAcceptedManifestTime());
}

// Online, the manifest counts as fetched only with the publisher's signature: nothing
// of it is parsed before. signedAt receives the signature's time.
bool ReadManifestText(const ManifestRequest& request, const std::wstring& tempFolder,
                      Bytes& text, int64_t& signedAt) {
  signedAt = 0;
  if (request.mode == InstallMode::LocalPackage) {
    if (!UnpackLocalPackage(request.packageData, request.packageSize, tempFolder)) {
      return false;
    }
    // Empty when the package holds no manifest, which then fails to parse.
    text = ReadFileBytes(tempFolder + L'\\' + kManifestFileName);
    return true;
  }
  const std::wstring url = request.manifestBaseUrl + kManifestFileName;
  const PublisherCheck check(request.publisherKey, OldestAcceptedManifestTime());
  return HttpGetToMemory(url, &text, kManifestMaxBytes).Perform() &&
         check.AcceptsBytes(url, text, &signedAt);
}

// The classic reader with its default features: comments allowed, any value as root.
bool ParseManifest(const Bytes& text, Json::Value& root) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Json::Reader reader;
#pragma GCC diagnostic pop
  const char* begin = text.empty() ? "" : text.data();
  return reader.parse(begin, begin + text.size(), root);
}

// False on any failure; the JSON library's exceptions (too deep nesting, indexing a
// value of the wrong kind) count as failures too.
bool FetchModuleList(const ManifestRequest& request, ModuleList& list) {
  // Made in both modes; the local package mode unpacks into it.
  const std::wstring tempFolder = LocalPackageFolder();
  CreateFolderTree(tempFolder);
  auto manifest = std::make_unique<AcceptedManifest>();
  if (!ReadManifestText(request, tempFolder, manifest->text, manifest->signedAt)) return false;
  // Every other file of the release is signed with or after its manifest.
  const PublisherCheck check(request.publisherKey, manifest->signedAt);
  try {
    Json::Value root;
    if (!ParseManifest(manifest->text, root)) return false;
    // Kept byte for byte by the service: the install thread writes it to the data folder.
    PostRecord(request.serviceWindow, WM_SVC_MANIFEST_TEXT, 0, std::move(manifest));
    PackageSource source(request.mode, tempFolder);
    source.VerifyWith(&check);
    return BuildModuleList(root, source, list);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

unsigned __stdcall ManifestThread(void* argument) {
  std::unique_ptr<ManifestRequest> request(static_cast<ManifestRequest*>(argument));
  auto list = std::make_unique<ModuleList>();
  if (FetchModuleList(*request, *list)) {
    PostRecord(request->serviceWindow, WM_SVC_MANIFEST_DONE, 1, std::move(list));
  } else {
    PostMessageW(request->serviceWindow, WM_SVC_MANIFEST_DONE, 0, 0);
  }
  return 0;
}

}  // namespace nivora
