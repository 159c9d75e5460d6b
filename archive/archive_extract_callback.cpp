#include "archive/archive_extract_callback.h"

#include <oleauto.h>
#include <shlwapi.h>

#include <new>
#include <utility>

#include "archive/item_path_guard.h"
#include "archive/out_stream_wrapper.h"
#include "archive/traces.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/reparse_points.h"

namespace SevenZip {
namespace intl {
namespace {

// A positive value, so FAILED() does not recognise it; whoever receives it has to compare with
// S_OK.
constexpr HRESULT kFolderNotCreated = 1631;  // ERROR_CREATE_FAILED, returned as it is
const wchar_t kNamelessItem[] = L"[Content]";

// The last system error as an HRESULT; never S_OK, so a failure cannot pass for success.
HRESULT LastErrorResult(HRESULT fallback = E_FAIL) {
  DWORD error = GetLastError();
  // Error 5 (access denied), for example, becomes 0x80070005. With no error recorded the fallback
  // counts, and a fallback that is itself a success gives way to E_FAIL.
  if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
  return FAILED(fallback) ? fallback : E_FAIL;
}

std::wstring WithTrailingSeparator(const std::wstring& folder) {
  if (folder.empty() || nivora::IsPathSeparator(folder.back())) return folder;
  return folder + L'\\';
}

// Archives made on Unix keep the file mode in the high 16 bits; Windows takes only the
// low attribute bits.
DWORD WindowsAttributesOf(UInt32 stored) {
  // 0x81A48020 (a Unix file with mode 0644) gives 0x20, the archive bit; a plain 0x20 has no high
  // bits and passes unchanged.
  return (stored & 0xF0000000u) != 0 ? (stored & 0x3FFFu) : stored;
}

// An item that failed its check ends the extraction: a damaged package must not count as
// unpacked. The codes avoid S_FALSE and E_NOTIMPL, which the engine reads as data and
// method errors of its own and would then carry on.
HRESULT ItemResultCode(Int32 itemResult) {
  using namespace NArchive::NExtract::NOperationResult;
  switch (itemResult) {
    case kOK: return S_OK;
    case kUnsupportedMethod: return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    case kWrongPassword: return HRESULT_FROM_WIN32(ERROR_INVALID_PASSWORD);
    default: return HRESULT_FROM_WIN32(ERROR_CRC);
  }
}

bool PathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

#ifndef ERROR_REPARSE_POINT_ENCOUNTERED
#define ERROR_REPARSE_POINT_ENCOUNTERED 4395L
#endif

}  // namespace

ArchiveExtractCallback::ArchiveExtractCallback(IInArchive* archive,
                                               const std::wstring& destinationFolder,
                                               int32_t overwritePolicy,
                                               ProgressCallback* listener,
                                               const PasswordOption* password)
    : passwordDefined_(password && password->defined),
      password_(passwordDefined_ ? password->password : std::wstring()),
      destinationFolder_(WithTrailingSeparator(destinationFolder)),
      overwritePolicy_(overwritePolicy),
      listener_(listener) {
  // The holder takes over a reference without adding one, so it is added here.
  archive->AddRef();
  *archive_.Receive() = archive;
}

STDMETHODIMP ArchiveExtractCallback::SetTotal(UInt64 total) throw() {
  total_ = total;
  if (listener_) listener_->OnTotal(targetPath_, total);
  return S_OK;
}

STDMETHODIMP ArchiveExtractCallback::SetCompleted(const UInt64*) throw() { return S_OK; }

STDMETHODIMP ArchiveExtractCallback::SetRatioInfo(const UInt64* inSize,
                                                  const UInt64* outSize) throw() {
  // The engine may pass null for a size it does not know; the listener then gets 0.
  if (listener_) listener_->OnRatio(inSize ? *inSize : 0, outSize ? *outSize : 0);
  return S_OK;
}

STDMETHODIMP ArchiveExtractCallback::PrepareOperation(Int32) throw() { return S_OK; }

STDMETHODIMP ArchiveExtractCallback::GetStream(UInt32 index, ISequentialOutStream** outStream,
                                               Int32 askExtractMode) throw() {
  *outStream = nullptr;
  // The string work below can run out of memory, and no exception may leave a throw() method, so
  // it becomes a result code.
  try {
    return StartItem(index, outStream, askExtractMode);
  } catch (const std::bad_alloc&) {
    TraceText(L"内存不足\n");
    return E_OUTOFMEMORY;
  }
}

HRESULT ArchiveExtractCallback::StartItem(UInt32 index, ISequentialOutStream** outStream,
                                          Int32 askExtractMode) {
  targetPath_.clear();
  ItemValue<std::wstring> path;
  HRESULT result = ReadItemText(archive_.Get(), index, kpidPath, path);
  if (result != S_OK) {
    TraceText(L"获取数据失败\n");
    return result;
  }
  itemPath_ = path.has ? path.value : kNamelessItem;
  if (askExtractMode != NArchive::NExtract::NAskMode::kExtract) return S_OK;

  RINOK(ReadItemDetails(index))
  std::wstring target = destinationFolder_ + itemPath_;
  if (!itemPath_.empty() &&
      (!IsContainedItemPath(itemPath_) || !IsBelowFolder(destinationFolder_, target))) {
    TraceLine(L"路径越界:", itemPath_);
    return HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
  }
  targetPath_ = target;
  RINOK(RefuseReparsePoints())
  return isFolder_ ? StartFolder() : StartFile(outStream);
}

HRESULT ArchiveExtractCallback::ReadItemDetails(UInt32 index) {
  IInArchive* archive = archive_.Get();
  ItemValue<bool> isFolder;
  // The reads stop at the first failure, whose code is returned. An item without the folder
  // property counts as a file.
  HRESULT result = ReadItemUInt32(archive, index, kpidAttrib, attributes_);
  if (result == S_OK) result = ReadItemBool(archive, index, kpidIsDir, isFolder);
  if (result == S_OK) result = ReadItemTime(archive, index, kpidMTime, modified_);
  if (result == S_OK) result = ReadItemTime(archive, index, kpidCTime, created_);
  if (result == S_OK) result = ReadItemTime(archive, index, kpidATime, accessed_);
  if (result == S_OK) result = ReadItemSize(archive, index, kpidSize, size_);
  isFolder_ = isFolder.has && isFolder.value;
  if (result != S_OK) TraceText(L"获取数据失败\n");
  return result;
}

// Nothing is written through a reparse point (a junction another process placed in the
// destination would carry the items elsewhere): not at the destination folder, at no
// folder between it and the target, not at the target itself. Each existing folder is
// looked at once per extraction; what does not exist yet is made by us, plain.
HRESULT ArchiveExtractCallback::RefuseReparsePoints() {
  const std::wstring target = nivora::SlashesToBackslashes(targetPath_);
  const std::wstring destination =
      nivora::TrimTrailingBackslash(nivora::SlashesToBackslashes(destinationFolder_));
  size_t end = destination.size();
  while (true) {
    const std::wstring part = target.substr(0, end);
    if (plainFolders_.count(part) == 0) {
      if (!PathExists(part)) return S_OK;
      if (nivora::IsReparsePoint(part)) {
        TraceLine(L"拒绝重解析点:", part);
        targetPath_.clear();
        return HRESULT_FROM_WIN32(ERROR_REPARSE_POINT_ENCOUNTERED);
      }
      if (nivora::IsFolder(part)) plainFolders_.insert(part);
    }
    if (end >= target.size()) return S_OK;
    const size_t next = target.find(L'\\', end + 1);
    end = next == std::wstring::npos ? target.size() : next;
  }
}

// No stream is handed out, as a folder has no data; targetPath_ stays set, so SetOperationResult
// still applies the attributes.
HRESULT ArchiveExtractCallback::StartFolder() {
  TraceLine(L"DirBegin:", targetPath_);
  nivora::CreateFolderTree(nivora::SlashesToBackslashes(targetPath_));
  return S_OK;
}

HRESULT ArchiveExtractCallback::StartFile(ISequentialOutStream** outStream) {
  // A listener that returns false stops the whole extraction, before an existing target is
  // touched.
  if (listener_ && !listener_->OnFileStart(destinationFolder_, itemPath_)) return E_FAIL;
  if (itemPath_.empty()) {
    // Nothing is written, so nothing may be stamped either (the target would be the
    // destination folder itself).
    targetPath_.clear();
    return S_OK;
  }
  TraceLine(L"FileBegin:", targetPath_);
  RINOK(ClearTarget())
  size_t separator = targetPath_.find_last_of(L"\\/");
  // For "C:\App\bin\a.dll" this is "C:\App\bin\". A separator is always found because the
  // destination ends in one.
  std::wstring parent = targetPath_.substr(0, separator + 1);
  // The shell's folder creation walks backslashes only; a destination may end in "/".
  if (!nivora::CreateFolderTree(nivora::SlashesToBackslashes(parent))) {
    TraceLine(L"创建目录失败:", parent);
    return kFolderNotCreated;
  }
  return OpenTarget(outStream);
}

HRESULT ArchiveExtractCallback::ClearTarget() {
  if (overwritePolicy_ != kDeleteExistingTarget || !PathExists(targetPath_)) return S_OK;
  SetLastError(ERROR_SUCCESS);
  if (nivora::DeletePath(targetPath_) && !PathExists(targetPath_)) return S_OK;
  TraceLine(L"移除路径失败:", targetPath_);
  // The shell may leave no error code; the cause (a file in use, a denied deletion)
  // lies with the destination, not with the archive.
  return LastErrorResult(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
}

HRESULT ArchiveExtractCallback::OpenTarget(ISequentialOutStream** outStream) {
  // A new file, opened as itself: whatever was at the name went in ClearTarget, and a
  // link that appeared since is neither followed nor replaced.
  const DWORD creation = overwritePolicy_ == kDeleteExistingTarget ? CREATE_NEW : CREATE_ALWAYS;
  SetLastError(ERROR_SUCCESS);
  nivora::UniqueHandle file(CreateFileW(targetPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                        nullptr, creation,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr));
  if (!file) {
    TraceLine(L"创建文件失败:", targetPath_);
    targetPath_.clear();
    return LastErrorResult();
  }
  nivora::ComPtr<ISequentialOutStream> wrapper;
  if (!AdoptNew(new (std::nothrow) OutStreamWrapper(std::move(file)), wrapper)) {
    TraceText(L"内存不足\n");
    return E_OUTOFMEMORY;
  }
  wrapper->AddRef();  // the engine's reference
  *outStream = wrapper.Get();
  return S_OK;
}

STDMETHODIMP ArchiveExtractCallback::SetOperationResult(Int32 itemResult) throw() {
  // No target was opened for this item. There is nothing to stamp, but a failed check must still
  // be returned.
  if (targetPath_.empty()) {
    TraceText(L"AllDone\n");
    if (listener_) listener_->OnDone(destinationFolder_);
    return ItemResultCode(itemResult);
  }
  // Times come first: a read-only attribute would keep ApplyTimes from opening the file for
  // writing.
  ApplyTimes();
  ApplyAttributes();
  TraceLine(L"FileDone:", targetPath_);
  if (itemResult != NArchive::NExtract::NOperationResult::kOK) {
    TraceLine(L"数据校验失败:", targetPath_);
    return ItemResultCode(itemResult);
  }
  if (!listener_) return S_OK;
  UInt64 size = size_.has ? size_.value : 0;
  // The listener can still reject an item that the engine found intact; OnFileDone follows only
  // when it agrees.
  if (!listener_->OnFileCheck(targetPath_, size)) return E_FAIL;
  listener_->OnFileDone(targetPath_, size);
  return S_OK;
}

// Folders keep their own times: they cannot be opened as files.
void ArchiveExtractCallback::ApplyTimes() {
  if (isFolder_ || !(modified_.has || accessed_.has || created_.has)) return;
  nivora::UniqueHandle file(CreateFileW(targetPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr));
  if (!file) return;
  SetFileTime(file.Get(), created_.has ? &created_.value : nullptr,
              accessed_.has ? &accessed_.value : nullptr,
              modified_.has ? &modified_.value : nullptr);
}

void ArchiveExtractCallback::ApplyAttributes() {
  if (attributes_.has) SetFileAttributesW(targetPath_.c_str(), WindowsAttributesOf(attributes_.value));
}

STDMETHODIMP ArchiveExtractCallback::CryptoGetTextPassword(BSTR* password) throw() {
  if (!passwordDefined_) {
    TraceText(L"Password is not defined");
    return E_ABORT;
  }
  *password = SysAllocStringLen(password_.data(), static_cast<UINT>(password_.size()));
  // Null means that allocation failed; a defined but empty password gives a valid empty BSTR. The
  // caller frees the string.
  return *password ? S_OK : E_OUTOFMEMORY;
}

}  // namespace intl
}  // namespace SevenZip
