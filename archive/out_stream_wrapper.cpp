#include "archive/out_stream_wrapper.h"

#include <utility>

namespace SevenZip {
namespace intl {
namespace {

// The last system error as an HRESULT (a full drive, a lost device); never S_OK.
HRESULT LastWriteError() {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}

}  // namespace

OutStreamWrapper::OutStreamWrapper(nivora::UniqueHandle file) : file_(std::move(file)) {}

STDMETHODIMP OutStreamWrapper::Write(const void* data, UInt32 size, UInt32* processedSize) throw() {
  DWORD written = 0;
  const BOOL wrote = WriteFile(file_.Get(), data, size, &written, nullptr);
  if (processedSize) *processedSize = written;
  if (!wrote) return LastWriteError();
  // Nothing written without an error is a full drive too; the engine would call it E_FAIL.
  return written == 0 && size > 0 ? HRESULT_FROM_WIN32(ERROR_DISK_FULL) : S_OK;
}

STDMETHODIMP OutStreamWrapper::Seek(Int64 offset, UInt32 seekOrigin, UInt64* newPosition) throw() {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER position = {};
  // STREAM_SEEK_SET/CUR/END have the values of FILE_BEGIN/CURRENT/END.
  if (!SetFilePointerEx(file_.Get(), distance, &position, seekOrigin)) return LastWriteError();
  if (newPosition) *newPosition = static_cast<UInt64>(position.QuadPart);
  return S_OK;
}

STDMETHODIMP OutStreamWrapper::SetSize(UInt64 newSize) throw() {
  LARGE_INTEGER current = {};
  LARGE_INTEGER zero = {};
  LARGE_INTEGER size;
  size.QuadPart = static_cast<LONGLONG>(newSize);
  if (!SetFilePointerEx(file_.Get(), zero, &current, FILE_CURRENT) ||
      !SetFilePointerEx(file_.Get(), size, nullptr, FILE_BEGIN) || !SetEndOfFile(file_.Get()) ||
      !SetFilePointerEx(file_.Get(), current, nullptr, FILE_BEGIN)) {
    return LastWriteError();
  }
  return S_OK;
}

}  // namespace intl
}  // namespace SevenZip
