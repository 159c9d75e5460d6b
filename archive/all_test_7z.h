// The installer's unpacking entry point: an archive file, or archive bytes held in
// memory, unpacked into a folder. Construct one on the stack for each use; both calls
// are blocking and run on the caller's thread.
#ifndef NIVORA_ARCHIVE_ALL_TEST_7Z_H
#define NIVORA_ARCHIVE_ALL_TEST_7Z_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/progress_callback.h"

class all_test_7z {
 public:
  virtual ~all_test_7z() = default;
  // Hooks around each extraction for derived classes; they do nothing here.
  virtual void OnExtractBegin() {}
  virtual void OnExtractEnd() {}

  // True when the archive (7z, zip, cab, lzma or lzma86, detected) was unpacked completely.
  bool ExtractArchiveFile(std::wstring archivePath, std::wstring destinationFolder);
  // Writes the bytes to a new temporary file (left in place afterwards) and unpacks it;
  // false when data is null, size is 0, the file cannot be written or unpacking fails.
  bool ExtractArchiveMemory(const void* data, size_t size, std::wstring destinationFolder);
  // The extractor's code of the last ExtractArchiveFile: 0 on success (see
  // IsArchiveFault for what a failure says).
  int32_t LastResult() const { return lastResult_; }

 private:
  // The defaults report nothing and stop nothing: the installer needs no listing,
  // progress or checks.
  SevenZip::ProgressCallback listener_;
  int32_t lastResult_ = 0;
};

#endif
