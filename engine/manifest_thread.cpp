#include "engine/manifest_thread.h"

#include <json/reader.h>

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

namespace nivora {

const wchar_t kManifestFileName[] = L"widgets_config.nivo";

namespace {

// Online, the manifest counts as fetched only with the publisher's signature: nothing
// of it is parsed before.
bool ReadManifestText(const ManifestRequest& request, const PublisherCheck& check,
                      const std::wstring& tempFolder, Bytes& text) {
  if (request.mode == InstallMode::LocalPackage) {
    if (!UnpackLocalPackage(request.packageData, request.packageSize, tempFolder)) {
      return false;
    }
    // Empty when the package holds no manifest, which then fails to parse.
    text = ReadFileBytes(tempFolder + L'\\' + kManifestFileName);
    return true;
  }
  const std::wstring url = request.manifestBaseUrl + kManifestFileName;
  return HttpGetToMemory(url, &text).Perform() && check.AcceptsBytes(url, text);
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
  const PublisherCheck check(request.publisherKey);
  Bytes text;
  if (!ReadManifestText(request, check, tempFolder, text)) return false;
  try {
    Json::Value root;
    if (!ParseManifest(text, root)) return false;
    // Kept byte for byte by the service: the install thread writes it to the data folder.
    PostRecord(request.serviceWindow, WM_SVC_MANIFEST_TEXT, 0,
               std::make_unique<Bytes>(std::move(text)));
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
