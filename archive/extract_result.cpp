#include "archive/extract_result.h"

#include <windows.h>

bool IsArchiveFault(int32_t result) {
  const HRESULT archiveFaults[] = {
      S_FALSE,  // a handler's "not mine", or the engine's data error
      E_ABORT,  // encrypted, and no password given
      E_NOTIMPL,
      HRESULT_FROM_WIN32(ERROR_CRC),
      HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED),
      HRESULT_FROM_WIN32(ERROR_INVALID_PASSWORD),
      HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME),
  };
  for (HRESULT fault : archiveFaults) {
    if (static_cast<HRESULT>(result) == fault) return true;
  }
  return false;
}
