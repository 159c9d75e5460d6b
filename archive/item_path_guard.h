// Keeps extraction inside its destination folder: item paths come from the archive,
// which may have been made to climb out of it ("..\x", "C:\x", "\\server\x", ...).
#ifndef NIVORA_ARCHIVE_ITEM_PATH_GUARD_H
#define NIVORA_ARCHIVE_ITEM_PATH_GUARD_H

#include <string>

namespace SevenZip {
namespace intl {

// True when the item path, joined to a folder, names something inside that folder:
// relative, no drive or stream colon, no segment made only of dots and blanks except
// ".", and no device name such as "CON" or "COM1".
bool IsContainedItemPath(const std::wstring& itemPath);

// True when the target, resolved to a full path, lies strictly below the folder
// (which ends in a separator).
bool IsBelowFolder(const std::wstring& folder, const std::wstring& target);

}  // namespace intl
}  // namespace SevenZip

#endif
