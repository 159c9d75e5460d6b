#include "pipeline_fixture.h"

#include <json/writer.h>

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "common/paths.h"
#include "common/registry_text.h"
#include "common/text.h"
#include "engine/install_thread.h"
#include "engine/service_messages.h"
#include "support/test_env.h"
#include "system/desktop_shortcut.h"
#include "system/program_folder_removal.h"
#include "system/registry_records.h"

namespace nivora {
namespace {

const char kInstallPrefix[] = "/install/";

// A progress message ends the attempt only with wParam 0, the failure case; with 1 the wait goes
// on. The finished message ends it whatever its wParam.
bool EndsAttempt(const UiMessage& m) {
  if (m.message == WM_UI_INSTALL_FINISHED) return true;
  return (m.message == WM_UI_DOWNLOAD_PROGRESS || m.message == WM_UI_EXTRACT_PROGRESS) &&
         m.wParam == 0;
}

// "/install/packages/alpha.7z" becomes "packages/alpha.7z". A path outside the prefix stays whole,
// so an unexpected request still shows up in a comparison.
std::string BelowInstall(const std::string& path) {
  const std::string prefix = kInstallPrefix;
  return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

// "hash  name" lines as md5sum writes them.
std::map<std::string, std::string> ReadMd5List(const std::wstring& file) {
  std::map<std::string, std::string> md5s;
  std::istringstream lines(TextOf(file));
  std::string md5, name;
  while (lines >> md5 >> name) md5s[name] = md5;
  return md5s;
}

}  // namespace

// HEAD requests are left out, so asking for a package's size does not count as fetching it.
std::vector<std::string> Attempt::Gets() const {
  std::vector<std::string> gets;
  for (const ServedRequest& r : requests) {
    if (r.method == "GET") gets.push_back(BelowInstall(r.path));
  }
  return gets;
}

// The first matching GET decides. An empty result means a GET without a range, while "none" means
// no GET at all, so a test expecting a fresh download also fails when nothing was fetched.
std::string Attempt::RangeOf(const std::string& path) const {
  for (const ServedRequest& r : requests) {
    if (r.method == "GET" && BelowInstall(r.path) == path) return r.range;
  }
  return "none";
}

std::vector<UiMessage> Attempt::Of(UINT message) const {
  std::vector<UiMessage> found;
  for (const UiMessage& m : messages) {
    if (m.message == message) found.push_back(m);
  }
  return found;
}

// The module that failed is included, since its message has the same type as the progress ones.
std::vector<std::wstring> Attempt::ExtractedNames() const {
  std::vector<std::wstring> names;
  for (const UiMessage& m : Of(WM_UI_EXTRACT_PROGRESS)) names.push_back(m.As<ExtractProgress>().name);
  return names;
}

void PipelineTest::SetUp() {
  EngineTest::SetUp();
  // Every test is a fresh installer process as far as the once-per-process steps go.
  ResetInstallOnceStepsForTesting();
  ResetProgramFolderRemovalForTesting();
  md5s_ = ReadMd5List(ProductFile(L"md5sums.txt"));
  ASSERT_FALSE(md5s_.empty()) << "make_product.sh has not run";
  // The address ends in /install/, the folder below which LoadManifest serves the manifest, and
  // has to be in place before a test starts the service.
  std::string ini = "[install]\r\nurlrequest=" + WideToUtf8(server_.Url()) + kInstallPrefix + "\r\n";
  ASSERT_TRUE(WriteFileBytes(DataFolder() + L"\\devconfig.ini", BytesOf(ini)));
}

void PipelineTest::TearDown() {
  // The service goes first, so that it no longer exists while the shortcut and the records are
  // removed.
  service_.reset();
  // What the registration leaves outside the records that EngineTest removes.
  DisableAutoStart();
  RemoveDesktopShortcut();
  EngineTest::TearDown();
}

std::string PipelineTest::Address(const std::string& path) const {
  return WideToUtf8(server_.Url()) + kInstallPrefix + path;
}

// Takes the name without its extension. An unknown package gives an empty md5, which
// PackageMatchesMd5 accepts as nothing to check.
std::string PipelineTest::Md5Of(const std::string& package) const {
  auto found = md5s_.find(package + ".7z");
  return found == md5s_.end() ? std::string() : found->second;
}

Json::Value PipelineTest::Component(const std::string& id, const std::string& appPath,
                                   const std::string& package) const {
  Json::Value c;
  c["id"] = id;
  c["appPath"] = appPath;
  c["widgetver"] = "1.0";
  c["name"] = appPath + " 组件";
  c["md5"] = Md5Of(package);
  c["unzipSize"] = 1000;
  c["downLoadUrl"] = Address("packages/" + package + ".7z");
  return c;
}

// The order matters: tests change the wallpaper as product[1] and expect extraction as Browser,
// Launch, Main, WallPaper, Dock. Browser and Launch have no entry of their own but come from the
// addresses in Main.
Json::Value PipelineTest::Product() const {
  Json::Value main = Component("1", "Main", "main");
  main["widgetver"] = "2.0.1";
  main["secondAppName"] = "Portal.exe,Refresher.exe";
  main["configUrl"] = Address("cfg/portal_config.json");
  main["resourceUrl"] = Address("packages/mainres.7z");
  main["browserVer"] = "90.0";
  main["browserUrl"] = Address("packages/browser.7z");
  main["launchVer"] = "2.0.1";
  main["launchUrl"] = Address("packages/launch.7z");
  Json::Value wallPaper = Component("2", "WallPaper", "wallpaper");
  wallPaper["defaultPaperUrl"] = Address("packages/defaultpaper.7z");
  Json::Value dock = Component("3", "Dock", "dock");
  // Dock carries its hash in upper case, so installing it also needs a comparison that ignores
  // case.
  std::string upper = dock["md5"].asString();
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  dock["md5"] = upper;
  dock["configUrl"] = Address("cfg/dock_config.json");
  Json::Value product(Json::arrayValue);
  product.append(main);
  product.append(wallPaper);
  product.append(dock);
  product.append(Component("4", "Fadeout", "fadeout"));
  return product;
}

std::string PipelineTest::ManifestText(const Json::Value& manifest) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "  ";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, manifest);
}

void PipelineTest::LoadManifest(const Json::Value& manifest) {
  manifestText_ = ManifestText(manifest);
  server_.Serve("/install/widgets_config.nivo", manifestText_);
  service_ = StartService();
  service_->RequestManifest();  // always true: the answer tells
  UiMessage answer = probe_->WaitFor(WM_UI_MANIFEST_RESULT);
  // A failed ASSERT leaves only this function; the calling test carries on unless it checks for
  // the failure.
  ASSERT_EQ(answer.message, WM_UI_MANIFEST_RESULT);
  ASSERT_EQ(answer.wParam, 1u) << "the manifest failed";
  service_->SetInstallDir(InstallDir());
  service_->SetResourceDir(ResourceDir());
  // Drops the manifest's answer and the requests made while loading, which would otherwise appear
  // in the first attempt's lists.
  probe_->TakeReceived();
  server_.ClearRequests();
}

// The position in the list is the index the service expects. A name that matches no module selects
// nothing and reports nothing.
void PipelineTest::Select(const std::wstring& appPath) {
  ModuleList modules = service_->GetModules();
  for (size_t i = 0; i < modules.size(); ++i) {
    if (modules[i].appPath == appPath) service_->SetModuleSelected(static_cast<int>(i), true);
  }
}

void PipelineTest::LoadAlphaBetaGamma(const std::string& betaAddress) {
  Json::Value manifest(Json::arrayValue);
  manifest.append(Component("1", "Alpha", "alpha"));
  Json::Value beta = Component("2", "Beta", "beta");
  beta["downLoadUrl"] = Address(betaAddress);
  manifest.append(beta);
  manifest.append(Component("3", "Gamma", "gamma"));
  LoadManifest(manifest);
  for (const wchar_t* name : {L"Alpha", L"Beta", L"Gamma"}) Select(name);
}

void PipelineTest::ExpectAlphaBetaGammaInstalled() const {
  EXPECT_EQ(TextOf(InstallDir() + L"\\Alpha\\alpha.ini"), "[alpha]\n");
  EXPECT_EQ(TextOf(InstallDir() + L"\\Beta\\beta.ini"), "[beta]\n");
  EXPECT_EQ(FileSizeOf(InstallDir() + L"\\Beta\\beta.bin"), 40000);
  EXPECT_EQ(TextOf(InstallDir() + L"\\Gamma\\gamma.ini"), "[gamma]\n");
}

ModuleRecord PipelineTest::ModuleOf(const std::wstring& appPath) const {
  for (const ModuleRecord& m : service_->GetModules()) {
    if (m.appPath == appPath) return m;
  }
  return ModuleRecord();
}

Attempt PipelineTest::RunAttempt() {
  Attempt attempt;
  service_->StartInstall();  // always true: the answer tells
  // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a timeout the
  // messages and requests are still collected.
  EXPECT_TRUE(probe_->WaitUntil(EndsAttempt)) << "the attempt did not end";
  for (UiMessage& m : probe_->TakeReceived()) attempt.messages.push_back(std::move(m));
  attempt.requests = server_.Requests();
  server_.ClearRequests();
  // Without an ending message in last place, end keeps its initial value and failedName stays
  // empty.
  if (attempt.messages.empty() || !EndsAttempt(attempt.messages.back())) return attempt;
  const UiMessage& last = attempt.messages.back();
  if (last.message == WM_UI_INSTALL_FINISHED) {
    attempt.end = Attempt::End::Finished;
  } else if (last.message == WM_UI_DOWNLOAD_PROGRESS) {
    attempt.end = Attempt::End::DownloadFailed;
    attempt.failedName = last.As<DownloadProgress>().name;
  } else {
    attempt.end = Attempt::End::ExtractFailed;
    attempt.failedName = last.As<ExtractProgress>().name;
  }
  return attempt;
}

std::wstring PipelineTest::ProductFile(const std::wstring& name) {
  return testenv::ScratchFolder() + L"\\product\\" + name;
}

std::wstring PipelineTest::ServedFile(const std::string& path) {
  return testenv::ServerRoot() + L"\\install\\" + SlashesToBackslashes(Utf8ToWide(path));
}

// Creates the folder first, for instance swap for "swap/beta.7z". FALSE lets the copy replace an
// existing file, which is how a test exchanges a broken package for a good one at the same
// address.
void PipelineTest::ServeCopy(const std::string& path, const std::wstring& file) {
  const std::wstring served = ServedFile(path);
  CreateFolderTree(served.substr(0, served.rfind(L'\\')));
  EXPECT_TRUE(CopyFileW(file.c_str(), served.c_str(), FALSE)) << WideToUtf8(served);
}

std::wstring RecordText(HKEY root, const wchar_t* key, const wchar_t* name) {
  UniqueRegKey opened = OpenRecordKey(root, key);
  return opened ? ReadRegistryText(opened.Get(), name) : L"<none>";
}

// True for folders as well as files; tests use it for both.
bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string TextOf(const std::wstring& file) {
  Bytes bytes = ReadFileBytes(file);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace nivora
