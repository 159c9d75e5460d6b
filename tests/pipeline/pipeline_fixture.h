// Common ground of the install pipeline tests: the test product on the test server
// (made by make_product.sh), a service that fetched a manifest of it, and install
// attempts run to their end with the real window messages pumped on the test thread.
#ifndef NIVORA_TESTS_PIPELINE_PIPELINE_FIXTURE_H
#define NIVORA_TESTS_PIPELINE_PIPELINE_FIXTURE_H

#include <json/value.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/files.h"
#include "engine/install_service.h"
#include "engine_test_fixture.h"
#include "server_files.h"
#include "temp_folder_sweeper.h"

namespace nivora {

// How an attempt ended and what it caused.
struct Attempt {
  enum class End { None, Finished, DownloadFailed, ExtractFailed };
  End end = End::None;
  std::wstring failedName;           // appPath of the failure message
  std::vector<UiMessage> messages;   // WM_UI_* in arrival order, the last one ends it
  std::vector<ServedRequest> requests;  // received by the server during the attempt

  // Paths of the GET requests below "/install/", in order.
  std::vector<std::string> Gets() const;
  // The Range header of the GET of this path below "/install/"; "none" without a GET.
  std::string RangeOf(const std::string& path) const;
  std::vector<UiMessage> Of(UINT message) const;
  // Names of the extraction reports, in order.
  std::vector<std::wstring> ExtractedNames() const;
};

class PipelineTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Full address of a path below the server's "/install/".
  std::string Address(const std::string& path) const;
  // A manifest element of a package made by make_product.sh (packages/NAME.7z), with
  // the md5 md5sum computed for it.
  Json::Value Component(const std::string& id, const std::string& appPath,
                        const std::string& package) const;
  // The test product: Main (with Browser, Launch, an extra file and the resource
  // package), WallPaper (default wallpaper), Dock (extra file, md5 in upper case) and
  // Fadeout.
  Json::Value Product() const;
  std::string Md5Of(const std::string& package) const;

  // The manifest as the server sends it: UTF-8 JSON, indented.
  static std::string ManifestText(const Json::Value& manifest);
  // Serves the manifest, starts a service on the test server, fetches the manifest
  // and gives the service the test's install and resource folders. The requests so
  // far are forgotten.
  void LoadManifest(const Json::Value& manifest);
  // Selects the module, as the user does by ticking it.
  void Select(const std::wstring& appPath);
  // Alpha, Beta and Gamma, each ticked; Beta's package may come from another address.
  void LoadAlphaBetaGamma(const std::string& betaAddress = "packages/beta.7z");
  // Their files in the install folder.
  void ExpectAlphaBetaGammaInstalled() const;
  // The service's record of the module; an empty one when there is none.
  ModuleRecord ModuleOf(const std::wstring& appPath) const;
  // StartInstall, then pumps until the attempt's last message.
  Attempt RunAttempt();

  std::wstring InstallDir() const { return Path(L"Program Files\\Nivora"); }
  std::wstring ResourceDir() const { return Path(L"wallpapers"); }
  // A file made by make_product.sh below its product folder.
  static std::wstring ProductFile(const std::wstring& name);
  // A file the server serves, by its path below "/install/".
  static std::wstring ServedFile(const std::string& path);
  // Serves a copy of file at the path below "/install/".
  static void ServeCopy(const std::string& path, const std::wstring& file);

  TempFolderSweeper sweeper_;
  ServerFiles server_;
  std::unique_ptr<InstallService> service_;
  std::string manifestText_;  // the bytes of the manifest last served
  std::map<std::string, std::string> md5s_;
};

// Reads a registry record's value as text ("<none>" when the key does not open).
std::wstring RecordText(HKEY root, const wchar_t* key, const wchar_t* name);

bool Exists(const std::wstring& path);
std::string TextOf(const std::wstring& file);

}  // namespace nivora

#endif
