// Common ground of the install fault tests: whole install attempts (the pipeline tests'
// fixture) of packages whose packed content is kept beside them, so that what an
// install leaves can be compared file by file with what was packed.
#ifndef NIVORA_TESTS_FAULTS_FAULT_INSTALL_FIXTURE_H
#define NIVORA_TESTS_FAULTS_FAULT_INSTALL_FIXTURE_H

#include <map>
#include <string>

#include "common/files.h"
#include "pipeline_fixture.h"

namespace nivora {

// Relative path (backslashes) -> content of every file below a folder.
using FileTree = std::map<std::wstring, Bytes>;
FileTree FilesBelow(const std::wstring& folder);

class FaultInstallTest : public PipelineTest {
 protected:
  // Serves a manifest of the one component appPath whose package is
  // packages/<package>.7z (made by make_fault_product.sh) and ticks it.
  void LoadSingle(const std::wstring& appPath, const std::string& package);

  // The package as the server holds it.
  static std::wstring ServedPackage(const std::string& package);
  // The packed content of a package: faults/<package> in the scratch folder.
  static std::wstring PackedContent(const std::string& package);
  // A file make_fault_product.sh made below faults/.
  static std::wstring FaultFile(const std::wstring& name);

  // The partial download of the module's package.
  std::wstring PartialOf(const std::wstring& appPath) const;

  // Every packed file of the package is in the install folder with the same bytes, and
  // the component's folder holds nothing else.
  void ExpectInstalledAsPacked(const std::string& package, const std::wstring& component);
  // The partial download of the module is exactly the package's first `length` bytes.
  void ExpectPartialIsPrefix(const std::wstring& appPath, const std::string& package,
                             int64_t length);
};

}  // namespace nivora

#endif
