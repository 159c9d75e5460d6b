/*
 * Unpacks the embedded 7z package into a freshly emptied folder and turns manifest addresses into
 * paths directly inside it.
 */
#include "engine/local_package.h"

#include "archive/all_test_7z.h"
#include "common/files.h"
#include "engine/plain_file_name.h"

namespace nivora {

const wchar_t kLocalPackageFolderName[] = L"NivoraLocalInstallUnzipPackage";

bool UnpackLocalPackage(const void* data, uint32_t size, const std::wstring& folder) {
  DeletePath(folder);
  CreateFolderTree(folder);
  all_test_7z extractor;
  return extractor.ExtractArchiveMemory(data, size, folder);
}

// For example, "a/b/x.7z" with folder "C:\T" gives "C:\T\x.7z".
std::wstring LocalPackagePath(const std::wstring& folder, const std::wstring& url) {
  return folder + L'\\' + PlainFileNameOf(url);
}

}  // namespace nivora
