// Changes "MachineGuid" in one registry view of the Wine prefix for the length of a
// test and puts the original value back afterwards.
#ifndef NIVORA_TESTS_STATS_MACHINE_GUID_OVERRIDE_H
#define NIVORA_TESTS_STATS_MACHINE_GUID_OVERRIDE_H

#include <windows.h>

#include <string>
#include <vector>

namespace statstest {

class MachineGuidOverride {
 public:
  // view: KEY_WOW64_64KEY or KEY_WOW64_32KEY.
  explicit MachineGuidOverride(REGSAM view);
  ~MachineGuidOverride();
  MachineGuidOverride(const MachineGuidOverride&) = delete;
  MachineGuidOverride& operator=(const MachineGuidOverride&) = delete;

  bool SetText(const std::wstring& text);
  bool Remove();
  // The value as it was when the override began; empty when it was absent.
  std::wstring OriginalText() const;

 private:
  REGSAM view_;
  bool existed_ = false;
  DWORD type_ = REG_NONE;
  std::vector<BYTE> original_;
};

}  // namespace statstest

#endif
