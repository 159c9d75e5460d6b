// Folders created with an access list of their own instead of the one their parent
// passes on: a folder that another account could write to would let it change what
// the administrator's process reads or later starts from there.
#ifndef NIVORA_SYSTEM_FOLDER_DACL_H
#define NIVORA_SYSTEM_FOLDER_DACL_H

#include <string>

namespace nivora {

enum class FolderAccess {
  // Administrators and SYSTEM only: the packages between their check and their use.
  AdministratorsOnly,
  // Administrators and SYSTEM full control, the installing user modify, Users read and
  // execute: the install and the resource folder.
  ProductFolder,
};

// Creates the folder (its parent must exist) with the access list, nothing inherited.
// False when something exists at that name already, which is then not ours, or when
// the folder cannot be made.
bool CreateFolderWithDacl(const std::wstring& folder, FolderAccess access);

// Replaces the access list of an existing folder (and of what it holds, through the
// inherited entries) by the one above. False when it cannot be set.
bool ApplyFolderDacl(const std::wstring& folder, FolderAccess access);

// A folder the product's files or resources go into: made when missing (its missing
// parents as they come, the folder itself with the ProductFolder list unless it lies in
// a Program Files folder, whose own list is stricter). True when it exists afterwards
// as a plain folder; false for a file, a reparse point (a junction to elsewhere) or a
// folder that cannot be made.
bool CreateProductFolder(const std::wstring& folder);

}  // namespace nivora

#endif
