// What the code of a failed extraction says about the archive.
#ifndef NIVORA_ARCHIVE_EXTRACT_RESULT_H
#define NIVORA_ARCHIVE_EXTRACT_RESULT_H

#include <cstdint>

// True when the archive itself is at fault: no handler reads it, its data fails its
// check, it uses a method or a password the engine lacks, or an item would land
// outside the destination. Unpacking that file again can never succeed. False for 0
// and for causes that may pass: a full drive, a file in use, a folder or file that
// cannot be made, the archive file that cannot be opened right now.
bool IsArchiveFault(int32_t result);

#endif
