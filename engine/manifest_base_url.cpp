#include "engine/manifest_base_url.h"

#include <windows.h>

#include "build_settings.h"
#include "common/data_folder.h"
#include "common/paths.h"

namespace nivora {

std::wstring ReadManifestBaseUrl() {
  // Any process of the user can write devconfig.ini: it may move the server only for an
  // installer that verifies what it fetches (release builds without a key ignore it).
  if (!NIVORA_DEVCONFIG_HONOURED) return NIVORA_INSTALL_BASE_URL;
  std::wstring file = EnsureTrailingBackslash(GetDataFolder()) + L"devconfig.ini";
  wchar_t url[kPathBufferChars] = {};
  GetPrivateProfileStringW(L"install", L"urlrequest", NIVORA_INSTALL_BASE_URL, url,
                           kPathBufferChars - 1, file.c_str());
  return url;
}

}  // namespace nivora
