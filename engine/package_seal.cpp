#include "engine/package_seal.h"

#include <windows.h>

#include <utility>

#include "common/files.h"
#include "common/reparse_points.h"

namespace nivora {

PackageSeal::PackageSeal(const std::wstring& path) {
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  // The path is looked at too: Wine opens a Unix symbolic link to a file as its target,
  // reporting no reparse attribute, but its final path then leads elsewhere.
  if (file && IsPlainSingleFile(file.Get()) && !IsReparsePoint(path)) file_ = std::move(file);
}

}  // namespace nivora
