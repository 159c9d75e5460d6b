// Unpacks an archive file into a folder through the 7-Zip engine.
#ifndef NIVORA_ARCHIVE_SEVENZIP_EXTRACTOR_H
#define NIVORA_ARCHIVE_SEVENZIP_EXTRACTOR_H

#include <cstdint>
#include <string>

#include "archive/password_option.h"
#include "archive/progress_callback.h"
#include "archive/sevenzip_archive.h"

namespace SevenZip {

// Extract's code when the archive file cannot be opened (ERROR_OPEN_FAILED).
constexpr int32_t kArchiveNotOpened = 110;
// Extract's code when an item's folder cannot be created (ERROR_CREATE_FAILED).
constexpr int32_t kFolderNotCreated = 1631;

class SevenZipExtractor : public SevenZipArchive {
 public:
  // Detects the format, then writes every item below destinationFolder (which must not be
  // empty). listener and password may be null. 0 on success, else an HRESULT or one of
  // the codes above.
  virtual int32_t Extract(const std::wstring& destinationFolder, ProgressCallback* listener,
                          const PasswordOption* password);

 private:
  // 1: whatever exists at a target path is deleted before the item is written.
  int32_t overwritePolicy_ = 1;
};

}  // namespace SevenZip

#endif
