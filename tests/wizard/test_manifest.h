// The installation manifest the wizard tests serve: "Main" (with "Browser" and "Launch"),
// "WallPaper" and "Dock", their packages made by make_server_files.sh.
#ifndef NIVORA_TESTS_WIZARD_TEST_MANIFEST_H
#define NIVORA_TESTS_WIZARD_TEST_MANIFEST_H

#include <cstdint>
#include <string>

namespace wizardtest {

struct ManifestChoices {
  int64_t mainUnzipSize = 1000;
  std::string wallPaperPackage = "WallPaper.7z";
  std::string dockProcesses;  // "secondAppName" of Dock
};

// "{S}" stands for the server's address (WizardTest::ServeManifest fills it in).
std::string TestManifest(const ManifestChoices& choices = ManifestChoices());

}  // namespace wizardtest

#endif
