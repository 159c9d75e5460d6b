// Common ground of the engine tests: a folder of the test's own (holding the data
// folder), clean registry records and a main window stand-in on the test thread.
#ifndef NIVORA_TESTS_ENGINE_ENGINE_TEST_FIXTURE_H
#define NIVORA_TESTS_ENGINE_ENGINE_TEST_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/files.h"
#include "engine/install_service.h"
#include "installation_records.h"
#include "ui_window_probe.h"

namespace nivora {

// Puts in a service what the manifest and the detection would have put there.
class InstallServiceTestAccess {
 public:
  static ModuleList& Modules(InstallService& service) { return service.modules; }
  static Bytes& RawManifest(InstallService& service) { return service.rawManifest; }
  static std::vector<std::wstring>& LegacyComponents(InstallService& service) {
    return service.legacyComponents;
  }
  static std::vector<std::wstring>& PreviousComponents(InstallService& service) {
    return service.previousComponents;
  }
  static void SetEarlierResourceFolders(InstallService& service, bool legacyFound,
                                        const std::wstring& legacyFolder, bool previousFound,
                                        const std::wstring& previousFolder) {
    service.legacyFound = legacyFound;
    service.legacyResourceFolder = legacyFolder;
    service.previousFound = previousFound;
    service.previousEntry[kPreviousResourceFolder] = previousFolder;
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Path below the test's own folder.
  std::wstring Path(const std::wstring& relative) const { return folder_ + L"\\" + relative; }
  std::wstring DataFolder() const { return Path(L"data"); }
  // A service initialised on the records written so far, reporting to the probe.
  std::unique_ptr<InstallService> StartService(InstallMode mode = InstallMode::Online,
                                               const void* package = nullptr,
                                               uint32_t packageSize = 0);

  static Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

  std::wstring folder_;
  std::unique_ptr<InstallationRecords> records_;
  std::unique_ptr<UiWindowProbe> probe_;
};

}  // namespace nivora

#endif
