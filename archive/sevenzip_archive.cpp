// The engine's headers need its common set-up first.
#include "Common/Common.h"

#include "archive/sevenzip_archive.h"

#include "archive/archive_opening.h"
#include "archive/item_properties.h"

namespace SevenZip {

bool SevenZipArchive::SetArchivePath(const std::wstring& path) {
  archivePath_ = path;
  return true;
}

bool SevenZipArchive::LoadItemInfo() {
  // Detection runs only when no format was given; if it fails, nothing is read and the earlier
  // list stays.
  if (!formatGiven_ && !DetectFormat()) return false;
  // After a failed read the flag is false, so the next getter that needs the list tries again.
  infoLoaded_ = ReadItemInfo();
  return infoLoaded_;
}

// Gathers everything in local variables and moves it into the members only when every item was
// read, so a failure part way leaves the previous count, names and sizes together.
bool SevenZipArchive::ReadItemInfo() {
  nivora::ComPtr<IStream> file;
  nivora::ComPtr<IInArchive> archive;
  if (intl::OpenFileForReading(archivePath_, file) != S_OK) return false;
  if (intl::OpenArchive(file.Get(), format_, nullptr, nullptr, archive) != S_OK) return false;
  UInt32 count = 0;
  std::vector<std::wstring> names;
  std::vector<uint32_t> sizes;
  HRESULT result = archive->GetNumberOfItems(&count);
  for (UInt32 i = 0; result == S_OK && i < count; ++i) {
    UInt64 size = 0;
    std::wstring name;
    result = intl::ReadListedSize(archive.Get(), i, size);
    if (result == S_OK) result = intl::ReadListedPath(archive.Get(), i, name);
    // Keeps the low 32 bits: an item of 5 GiB (5368709120 bytes) is listed as 1073741824. The
    // entry of a failing item is added too, but the lists are then dropped.
    sizes.push_back(static_cast<uint32_t>(size));
    names.push_back(std::move(name));
  }
  // Comes before the result is checked, so the archive is closed on failure too.
  archive->Close();
  if (result != S_OK) return false;
  itemCount_ = count;
  itemNames_ = std::move(names);
  itemSizes_ = std::move(sizes);
  return true;
}

void SevenZipArchive::SetFormat(int32_t format) {
  format_ = format;
  formatGiven_ = true;
  // Makes the next getter read the list again with the new format.
  infoLoaded_ = false;
}

int32_t SevenZipArchive::GetFormat() {
  if (!infoLoaded_ && !formatGiven_) LoadItemInfo();
  return format_;
}

void SevenZipArchive::SetLevel(int32_t level) { level_ = level; }

int32_t SevenZipArchive::GetLevel() { return level_; }

void SevenZipArchive::SetOption(bool option) { option_ = option; }

bool SevenZipArchive::GetOption() { return option_; }

bool SevenZipArchive::DetectFormat() {
  // A format set earlier loses its "given" status and is only the first candidate below. If the
  // file cannot be opened, format_ itself keeps its value.
  formatGiven_ = false;
  nivora::ComPtr<IStream> file;
  if (intl::OpenFileForReading(archivePath_, file) != S_OK) return false;
  const UInt64 archiveAtStart = 0;
  for (int32_t candidate : DetectionCandidates(format_)) {
    // Each candidate gets a new archive pointer, while the file stream is opened once and shared
    // by all the attempts.
    nivora::ComPtr<IInArchive> archive;
    if (intl::OpenArchive(file.Get(), candidate, &archiveAtStart, nullptr, archive) == S_OK) {
      archive->Close();
      format_ = candidate;
      return true;
    }
  }
  // The next detection then starts from kFormatNone instead of the format held before.
  format_ = kFormatNone;
  return false;
}

uint32_t SevenZipArchive::GetItemCount() {
  // A load that fails is not reported: the caller gets the count held so far, 0 at first.
  if (!infoLoaded_) LoadItemInfo();
  return itemCount_;
}

std::vector<std::wstring> SevenZipArchive::GetItemNames() {
  if (!infoLoaded_) LoadItemInfo();
  return itemNames_;
}

std::vector<uint32_t> SevenZipArchive::GetItemSizes() {
  if (!infoLoaded_) LoadItemInfo();
  return itemSizes_;
}

}  // namespace SevenZip
