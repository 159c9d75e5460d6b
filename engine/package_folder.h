// The folder this installer process downloads, checks and unpacks its packages in, the
// embedded package included. The user's temporary folder is open to every process of
// the user, none of which may change a package between its check and its unpacking.
#ifndef NIVORA_ENGINE_PACKAGE_FOLDER_H
#define NIVORA_ENGINE_PACKAGE_FOLDER_H

#include <string>

namespace nivora {

// Made on first use, once per process (and user's temporary folder), in the user's
// temporary folder under a new name, with access for administrators and SYSTEM only, and held open without delete
// sharing for the rest of the process, so that it is never renamed, removed or
// replaced by a folder of the same name. Empty when it could not be made (something
// else already had the name, or the drive refused): nothing is fetched or unpacked then.
std::wstring PackageFolder();

// A new empty file in the package folder named from the prefix's first three
// characters (as MakeTempFileName); empty on failure.
std::wstring NewPackageFileName(const std::wstring& prefix);

}  // namespace nivora

#endif
