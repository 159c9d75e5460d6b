// An archive file seen through the 7-Zip engine: its format (given or detected) and
// its item list.
#ifndef NIVORA_ARCHIVE_SEVENZIP_ARCHIVE_H
#define NIVORA_ARCHIVE_SEVENZIP_ARCHIVE_H

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_formats.h"

namespace SevenZip {

class SevenZipArchive {
 public:
  SevenZipArchive() = default;
  virtual ~SevenZipArchive() = default;
  SevenZipArchive(const SevenZipArchive&) = delete;
  SevenZipArchive& operator=(const SevenZipArchive&) = delete;

  virtual bool SetArchivePath(const std::wstring& path);
  // Detects the format unless it was given, then reads the item count, names and
  // sizes; true when both worked.
  virtual bool LoadItemInfo();
  // A given format is used as it is, without detection.
  virtual void SetFormat(int32_t format);
  virtual int32_t GetFormat();
  // Kept for archive writers; extraction ignores it.
  virtual void SetLevel(int32_t level);
  virtual int32_t GetLevel();
  virtual void SetOption(bool option);
  virtual bool GetOption();
  // Tries the current format, then 7z, lzma86, lzma, cab and zip on the file; the
  // first that opens becomes the format (kFormatNone and false when none does).
  virtual bool DetectFormat();
  virtual uint32_t GetItemCount();
  virtual std::vector<std::wstring> GetItemNames();
  // Low 32 bits of each item's size.
  virtual std::vector<uint32_t> GetItemSizes();

 protected:
  bool option_ = false;
  bool infoLoaded_ = false;
  bool formatGiven_ = false;
  std::wstring archivePath_;
  int32_t format_ = kFormat7z;
  int32_t level_ = 0;
  uint32_t itemCount_ = 0;
  std::vector<std::wstring> itemNames_;
  std::vector<uint32_t> itemSizes_;

 private:
  bool ReadItemInfo();
};

}  // namespace SevenZip

#endif
