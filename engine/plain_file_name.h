// The file name that a manifest address ends in: the one name under which a fetched
// file is signed and written. Refused when it could lead the file out of the folder
// that receives it.
#ifndef NIVORA_ENGINE_PLAIN_FILE_NAME_H
#define NIVORA_ENGINE_PLAIN_FILE_NAME_H

#include <string>

namespace nivora {

// The text after the last "/" or backslash of the address's path, the query and the
// fragment (from the first "?" or "#") excluded; the whole path when it has neither.
// Empty when that text is no plain file name of the receiving folder: empty,
// only dots and blanks ("." and ".." included, which Windows would resolve to the folder
// or its parent), holding ":" (a drive or a stream), or a device name ("CON", "NUL",
// "COM1", ... with any extension).
std::wstring PlainFileNameOf(const std::wstring& address);

}  // namespace nivora

#endif
