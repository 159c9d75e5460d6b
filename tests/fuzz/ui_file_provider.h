// The installer's UI resources read from the source tree (ui/res) instead of the
// executable, with documents a test puts in their place: a mutated layout is served
// under a name of its own while everything it refers to stays real.
#ifndef NIVORA_TESTS_FUZZ_UI_FILE_PROVIDER_H
#define NIVORA_TESTS_FUZZ_UI_FILE_PROVIDER_H

#include <map>
#include <string>
#include <vector>

#include "kit/souistd.h"

namespace nivora {
namespace fuzz {

class UiFileProvider : public SOUI::TObjRefImpl<SOUI::IResProvider> {
 public:
  // resFolder: the folder of ui_resources.rc. "layout:x" is layout\x.xml, "values:x"
  // values\x.xml, "uidef:x" uidef\x.xml, "png:x" image\x.png (names in lower case).
  explicit UiFileProvider(std::wstring resFolder) : folder_(std::move(resFolder)) {}

  // Serves bytes as "type:name" (case-insensitive), replacing what was there.
  void Put(const std::wstring& type, const std::wstring& name, std::vector<BYTE> bytes);

  bool Init(HINSTANCE) override { return true; }
  bool HasResource(LPCWSTR type, LPCWSTR name) override;
  bool GetRawBuffer(LPCWSTR type, LPCWSTR name, std::vector<BYTE>& out) override;
  HICON LoadIcon(LPCWSTR, int) override { return nullptr; }

 private:
  std::wstring FileOf(const std::wstring& type, const std::wstring& name) const;

  std::wstring folder_;
  std::map<std::wstring, std::vector<BYTE>> documents_;  // by "TYPE:NAME"
};

}  // namespace fuzz
}  // namespace nivora

#endif
