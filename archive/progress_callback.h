// Listener of an extraction. Every operation has a default body that reports
// nothing and stops nothing, so a default listener extracts everything silently.
#ifndef NIVORA_ARCHIVE_PROGRESS_CALLBACK_H
#define NIVORA_ARCHIVE_PROGRESS_CALLBACK_H

#include <cstdint>
#include <string>
#include <vector>

namespace SevenZip {

class ProgressCallback {
 public:
  // After the archive opened; true asks for the item list.
  virtual bool OnItemCount(uint32_t itemCount) { return false; }
  // Only when OnItemCount said true; false ends the extraction before anything is written.
  virtual bool OnItemList(const std::vector<std::wstring>& itemPaths,
                          const std::vector<uint64_t>& itemSizes) {
    return true;
  }
  // The engine announced the total; targetPath is empty before the first item.
  virtual void OnTotal(const std::wstring& targetPath, uint64_t totalBytes) {}
  // Decoding progress: bytes read from the archive, bytes produced.
  virtual void OnRatio(uint64_t bytesRead, uint64_t bytesProduced) {}
  // A file or folder item was finished (after OnFileCheck).
  virtual void OnFileDone(const std::wstring& targetPath, uint64_t itemSize) {}
  // End of Extract (archive path), or an item that ended without a target (destination folder).
  virtual void OnDone(const std::wstring& path) {}
  // Before each file item is written; false aborts the extraction.
  virtual bool OnFileStart(const std::wstring& destinationFolder, const std::wstring& itemPath) {
    return true;
  }
  // An item is finished; false aborts the extraction.
  virtual bool OnFileCheck(const std::wstring& targetPath, uint64_t itemSize) { return true; }
  // Not called by extraction as configured here.
  virtual void OnRestore(const std::wstring& path) {}
};

}  // namespace SevenZip

#endif
