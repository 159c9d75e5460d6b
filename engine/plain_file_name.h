// The file name that a manifest address ends in, refused when it could lead the file
// out of the folder that receives it.
#ifndef NIVORA_ENGINE_PLAIN_FILE_NAME_H
#define NIVORA_ENGINE_PLAIN_FILE_NAME_H

#include <string>

namespace nivora {

// The text after the address's last "/" or backslash (the whole text when it has
// neither). Empty when that text is no plain file name of the receiving folder: empty,
// only dots and blanks ("." and ".." included, which Windows would resolve to the folder
// or its parent), holding ":" (a drive or a stream), or a device name ("CON", "NUL",
// "COM1", ... with any extension).
std::wstring PlainFileNameOf(const std::wstring& address);

}  // namespace nivora

#endif
