// A package held so that it cannot change between its check and its unpacking.
#ifndef NIVORA_ENGINE_PACKAGE_SEAL_H
#define NIVORA_ENGINE_PACKAGE_SEAL_H

#include <string>

#include "common/handles.h"

namespace nivora {

// Opens the file for reading without write or delete sharing, as itself when it is a
// reparse point: while the seal is held nobody can write, replace, rename or delete
// it, and a file that another process holds open for writing cannot be sealed at all.
// Refused (not held) for a reparse point, a folder and a file with a second name (a
// hard link is another way to its bytes). Reading by the path stays possible.
class PackageSeal {
 public:
  explicit PackageSeal(const std::wstring& path);
  bool IsHeld() const { return file_.IsValid(); }

 private:
  UniqueHandle file_;
};

}  // namespace nivora

#endif
