// The engine's headers need its common set-up first.
#include "Common/Common.h"

#include "archive/sevenzip_extractor.h"

#include <new>
#include <vector>

#include "archive/archive_extract_callback.h"
#include "archive/archive_opening.h"
#include "archive/item_properties.h"

namespace SevenZip {
namespace {

// With a null index list, this count tells the engine's Extract to take all items.
constexpr UInt32 kAllItems = static_cast<UInt32>(-1);

// Offers the listener the item list; S_FALSE when it declines it.
HRESULT OfferItemList(IInArchive* archive, ProgressCallback& listener) {
  UInt32 count = 0;
  // An error here ends the offer; a listener that does not want the list gets S_OK below without
  // any item being read.
  RINOK(archive->GetNumberOfItems(&count))
  if (!listener.OnItemCount(count)) return S_OK;
  std::vector<std::wstring> paths(count);
  std::vector<uint64_t> sizes(count);
  for (UInt32 i = 0; i < count; ++i) {
    UInt64 size = 0;
    if (intl::ReadListedSize(archive, i, size) != S_OK ||
        intl::ReadListedPath(archive, i, paths[i]) != S_OK) {
      // One code for failed item reads, so that an S_FALSE from a read is not taken for the
      // listener's refusal.
      return E_FAIL;
    }
    sizes[i] = size;
  }
  return listener.OnItemList(paths, sizes) ? S_OK : S_FALSE;
}

}  // namespace

int32_t SevenZipExtractor::Extract(const std::wstring& destinationFolder,
                                   ProgressCallback* listener, const PasswordOption* password) {
  // An empty destination would put the items below the working folder.
  if (destinationFolder.empty()) return E_INVALIDARG;
  // Runs even when a format was set, which then serves as the first candidate.
  DetectFormat();
  nivora::ComPtr<IStream> file;
  if (intl::OpenFileForReading(archivePath_, file) != S_OK) return kArchiveNotOpened;
  nivora::ComPtr<IInArchive> archive;
  RINOK(intl::OpenArchive(file.Get(), format_, nullptr, password, archive))

  if (listener) {
    HRESULT offered = OfferItemList(archive.Get(), *listener);
    if (offered != S_OK) {
      archive->Close();
      // A declined list counts as success: Extract returns 0 with nothing written, and OnDone is
      // not called.
      return offered == S_FALSE ? S_OK : E_FAIL;
    }
  }
  nivora::ComPtr<IArchiveExtractCallback> callback;
  // The nothrow form gives null instead of an exception when memory runs out, so the archive can
  // be closed and an error code returned.
  if (!intl::AdoptNew(new (std::nothrow) intl::ArchiveExtractCallback(
                          archive.Get(), destinationFolder, overwritePolicy_, listener, password),
                      callback)) {
    archive->Close();
    return E_OUTOFMEMORY;
  }
  // The 0 turns test mode off, so the items are really extracted rather than only checked.
  HRESULT result = archive->Extract(nullptr, kAllItems, 0, callback.Get());
  // Called whether or not the extraction succeeded; only the return value tells the two apart.
  if (listener) listener->OnDone(archivePath_);
  archive->Close();
  return result;
}

}  // namespace SevenZip
