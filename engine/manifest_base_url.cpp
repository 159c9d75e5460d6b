/*
 * Reads the server address from an ini file on each call.
 */
#include "engine/manifest_base_url.h"

#include <windows.h>

#include "build_settings.h"
#include "common/data_folder.h"
#include "common/paths.h"

namespace nivora {

std::wstring ReadManifestBaseUrl() {
  // The full path matters: the profile API looks for a bare file name in the Windows folder.
  std::wstring file = EnsureTrailingBackslash(GetDataFolder()) + L"devconfig.ini";
  wchar_t url[kPathBufferChars] = {};
  GetPrivateProfileStringW(L"install", L"urlrequest", NIVORA_INSTALL_BASE_URL, url,
                           kPathBufferChars - 1, file.c_str());
  return url;
}

}  // namespace nivora
