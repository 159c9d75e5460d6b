#include "archive/all_test_7z.h"

#include <cstdio>

#include "archive/sevenzip_extractor.h"
#include "common/files.h"
#include "common/handles.h"

bool all_test_7z::ExtractArchiveFile(std::wstring archivePath, std::wstring destinationFolder) {
  OnExtractBegin();
  SevenZip::SevenZipExtractor extractor;
  extractor.SetArchivePath(archivePath);
  lastResult_ = extractor.Extract(destinationFolder, &listener_, nullptr);
  OnExtractEnd();
  return lastResult_ == 0;
}

bool all_test_7z::ExtractArchiveMemory(const void* data, size_t size,
                                       std::wstring destinationFolder) {
  if (!data || size == 0) return false;
  std::wstring archivePath = nivora::MakeTempFileName(L"");
  if (archivePath.empty()) return false;
  {
    nivora::UniqueFile file(_wfopen(archivePath.c_str(), L"wb"));
    if (!file) return false;
    // A short write (full disk) would leave a damaged archive behind.
    if (std::fwrite(data, 1, size, file.Get()) != size) return false;
    // fclose writes out what is still buffered, so it can fail after a complete fwrite. Release
    // comes first so that the holder does not close the file again.
    if (std::fclose(file.Release()) != 0) return false;
  }
  return ExtractArchiveFile(archivePath, destinationFolder);
}
