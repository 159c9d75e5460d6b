// Registry records of an earlier installation, written by a test and removed again:
// the uninstall entry (32-bit view) and the per-user product key, which also points
// the data folder at a folder of the test's own.
#ifndef NIVORA_TESTS_ENGINE_INSTALLATION_RECORDS_H
#define NIVORA_TESTS_ENGINE_INSTALLATION_RECORDS_H

#include <string>

namespace nivora {

class InstallationRecords {
 public:
  // Starts from no records at all, with the data folder at dataFolder (created).
  explicit InstallationRecords(const std::wstring& dataFolder);
  // Removes both keys, so that other test programs of the run start clean.
  ~InstallationRecords();
  InstallationRecords(const InstallationRecords&) = delete;
  InstallationRecords& operator=(const InstallationRecords&) = delete;

  void SetUninstallValue(const std::wstring& name, const std::wstring& text);
  void SetProductValue(const std::wstring& name, const std::wstring& text);
  // The uninstall entry as a key without values.
  void CreateEmptyUninstallEntry();
  // Removes the product key; the data folder stays where it is.
  void RemoveProductKey();

  static void RemoveAll();
};

}  // namespace nivora

#endif
