// Opening an archive file with one format's handler.
#ifndef NIVORA_ARCHIVE_ARCHIVE_OPENING_H
#define NIVORA_ARCHIVE_ARCHIVE_OPENING_H

#include "Common/Common.h"

#include <objidl.h>

#include <cstdint>
#include <string>

#include "7zip/Archive/IArchive.h"
#include "archive/password_option.h"
#include "common/handles.h"

namespace SevenZip {
namespace intl {

// The file as a read-only Windows stream.
HRESULT OpenFileForReading(const std::wstring& path, nivora::ComPtr<IStream>& file);

// A new archive handler for the format value (unknown values give 7z's); fails when the
// engine lacks any of the formats or codecs it must have.
HRESULT CreateArchiveHandler(int32_t format, nivora::ComPtr<IInArchive>& handler);

// Makes the format's handler and opens the file with it from its start. maxStartPosition
// null lets the handler look for the archive further into the file; password may be null.
HRESULT OpenArchive(IStream* file, int32_t format, const UInt64* maxStartPosition,
                    const PasswordOption* password, nivora::ComPtr<IInArchive>& archive);

}  // namespace intl
}  // namespace SevenZip

#endif
