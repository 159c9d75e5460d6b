#include "engine/package_seal.h"

#include <windows.h>

#include <utility>

#include "common/files.h"

namespace nivora {

PackageSeal::PackageSeal(const std::wstring& path) {
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file && IsPlainSingleFile(file.Get())) file_ = std::move(file);
}

}  // namespace nivora
