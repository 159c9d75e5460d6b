#include "engine/local_package.h"

#include <cstdio>

#include "archive/all_test_7z.h"
#include "common/files.h"
#include "common/handles.h"
#include "engine/package_folder.h"
#include "engine/package_seal.h"
#include "engine/plain_file_name.h"

namespace nivora {
namespace {

bool WriteWhole(const std::wstring& path, const void* data, uint32_t size) {
  UniqueFile file(_wfopen(path.c_str(), L"wb"));
  if (!file) return false;
  // A short write (full disk) would leave a damaged archive behind.
  const bool written = std::fwrite(data, 1, size, file.Get()) == size;
  return std::fclose(file.Release()) == 0 && written;
}

}  // namespace

const wchar_t kLocalPackageFolderName[] = L"NivoraLocalInstallUnzipPackage";

std::wstring LocalPackageFolder() {
  const std::wstring packages = PackageFolder();
  return packages.empty() ? packages : packages + L'\\' + kLocalPackageFolderName;
}

bool UnpackLocalPackage(const void* data, uint32_t size, const std::wstring& folder) {
  if (folder.empty() || data == nullptr || size == 0) return false;
  DeletePath(folder);
  CreateFolderTree(folder);
  const std::wstring archive = NewPackageFileName(L"embedded");
  if (archive.empty() || !WriteWhole(archive, data, size)) return false;
  const PackageSeal seal(archive);
  all_test_7z extractor;
  return seal.IsHeld() && extractor.ExtractArchiveFile(archive, folder);
}

// For example, "a/b/x.7z" with folder "C:\T" gives "C:\T\x.7z".
std::wstring LocalPackagePath(const std::wstring& folder, const std::wstring& url) {
  return folder + L'\\' + PlainFileNameOf(url);
}

}  // namespace nivora
