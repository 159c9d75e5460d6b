// Byte counts as short texts for the user.
#ifndef NIVORA_SYSTEM_SIZE_TEXT_H
#define NIVORA_SYSTEM_SIZE_TEXT_H

#include <cstdint>
#include <string>

namespace nivora {

// "1000B", "0.98KB", "1000.00MB", "1.00GB": each unit starts at 1000 of the one below.
std::wstring FormatSize(int64_t bytes);

}  // namespace nivora

#endif
