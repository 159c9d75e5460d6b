// A man in the middle against an installer that requires its publisher's signatures:
// the test server is the installer's HTTP proxy and serves, per path, what the attacker
// puts in place of the signed release (make_signed_release.sh). Each attack must end in
// its failure with nothing of his unpacked, decoded or written, and the honest retry
// that follows must complete the install.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "engine/plain_file_name.h"
#include "engine/install_thread.h"
#include "engine/service_messages.h"
#include "pipeline_fixture.h"
#include "support/test_env.h"
#include "system/accepted_manifest_time.h"
#include "system/program_folder_removal.h"
#include "system/registry_records.h"

namespace nivora {
namespace {

// The release's host: never resolved, the proxy answers for it.
const char kReleaseBase[] = "http://install.nivora.invalid/install/";

// What reached the decoder of Dock's picture.
enum class Picture {
  Publishers,  // the publisher's picture
  None,        // no bytes at all
  Other,       // someone else's bytes
};

struct AttackCase {
  const char* name;
  const char* rules;  // what the man in the middle serves instead, as the server's rules
  const char* end;    // how the attempt ends
  Picture dockPicture;
};

void PrintTo(const AttackCase& c, std::ostream* os) { *os << c.name; }

const char kManifestFailed[] = "manifest failed";
const char kFinished[] = "finished";

const AttackCase kAttacks[] = {
    {"manifest_signed_with_his_own_key",
     R"({"/install/widgets_config.nivo": {"file": "/attack/own/widgets_config.nivo"},
         "/install/widgets_config.nivo.minisig": {"file": "/attack/own/widgets_config.nivo.minisig"},
         "/install/packages/evil.7z": {"file": "/attack/own/evil.7z"},
         "/install/packages/evil.7z.minisig": {"file": "/attack/own/evil.7z.minisig"}})",
     kManifestFailed, Picture::None},
    {"all_signatures_stripped", R"({"*.minisig": {"status": 404}})", kManifestFailed,
     Picture::None},
    {"package_signatures_stripped", R"({"/install/packages/*.minisig": {"status": 404}})",
     "download failed: Browser", Picture::Publishers},
    {"package_byte_and_its_md5_changed",
     R"({"/install/widgets_config.nivo": {"file": "/attack/changed/widgets_config.nivo"},
         "/install/packages/dock.7z": {"file": "/attack/changed/dock.7z"}})",
     kManifestFailed, Picture::None},
    {"package_byte_changed_where_no_md5_is_given",
     R"({"/install/packages/fadeout.7z": {"file": "/attack/changed/fadeout.7z"}})",
     "download failed: Fadeout", Picture::Publishers},
    {"package_with_another_files_signature",
     R"({"/install/packages/fadeout.7z.minisig":
            {"file": "/install/packages/dock.7z.minisig"}})",
     "download failed: Fadeout", Picture::Publishers},
    {"manifest_with_another_files_signature",
     R"({"/install/widgets_config.nivo.minisig": {"file": "/install/packages/main.7z.minisig"}})",
     kManifestFailed, Picture::None},
    {"malformed_picture", R"({"/install/img/dock.png": {"file": "/attack/malformed.png"}})",
     kFinished, Picture::None},
    {"extra_file_signature_truncated",
     R"({"/install/cfg/dock_config.json.minisig": {"file": "/attack/dock_config.json.minisig"}})",
     "download failed: Dock", Picture::Publishers},
    {"default_wallpaper_swapped",
     R"({"/install/packages/defaultpaper.7z": {"file": "/install/packages/alpha.7z"}})",
     kFinished, Picture::Publishers},
    // Validly signed archives of the release under another of its names.
    {"signed_archive_swapped_in_as_the_launch_package",
     R"({"/install/packages/launch.7z": {"file": "/install/packages/alpha.7z"},
         "/install/packages/launch.7z.minisig": {"file": "/install/packages/alpha.7z.minisig"}})",
     "download failed: Launch", Picture::Publishers},
    // Yesterday's validly signed files of the same names under today's manifest.
    {"older_signed_picture_under_todays_manifest",
     R"({"/install/img/dock.png": {"file": "/old/img/dock.png"},
         "/install/img/dock.png.minisig": {"file": "/old/img/dock.png.minisig"}})",
     kFinished, Picture::None},
    {"older_signed_package_under_todays_manifest",
     R"({"/install/packages/fadeout.7z": {"file": "/old/packages/fadeout.7z"},
         "/install/packages/fadeout.7z.minisig": {"file": "/old/packages/fadeout.7z.minisig"}})",
     "download failed: Fadeout", Picture::Publishers},
    {"older_signed_extra_file_under_todays_manifest",
     R"({"/install/cfg/dock_config.json": {"file": "/old/cfg/dock_config.json"},
         "/install/cfg/dock_config.json.minisig": {"file": "/old/cfg/dock_config.json.minisig"}})",
     "download failed: Dock", Picture::Publishers},
    // The extra file's 64-byte digest as the file, its signature relabelled legacy.
    {"digest_served_with_the_signature_relabelled_legacy",
     R"({"/install/cfg/dock_config.json": {"file": "/attack/dock_config.digest"},
         "/install/cfg/dock_config.json.minisig": {"file": "/attack/dock_config.digest.minisig"}})",
     "download failed: Dock", Picture::Publishers},
    // The honest signature padded to 64 MiB in its unsigned comment.
    {"oversized_signature",
     R"({"/install/packages/fadeout.7z.minisig": {"file": "/attack/fadeout.huge.minisig"}})",
     "download failed: Fadeout", Picture::Publishers},
    {"endless_extra_file", R"({"/install/cfg/dock_config.json": {"endless": 1}})",
     "download failed: Dock", Picture::Publishers},
    // The HEAD announces the package's size; the GET goes on past it for ever.
    {"endless_package", R"({"/install/packages/fadeout.7z": {"endless": 1}})",
     "download failed: Fadeout", Picture::Publishers},
};

// Far below the 64 MiB any GET may read and the 4 GiB of a download of unknown size, far
// above the extra file's limit and the package's announced size.
constexpr int64_t kReadAtMostOfAnEndlessBody = 32 * 1024 * 1024;

// The body bytes the test server sent of each endless answer, as it records them.
std::vector<int64_t> EndlessBodiesSent() {
  std::vector<int64_t> sent;
  const Bytes log = ReadFileBytes(testenv::ServerRoot() + L"\\_sent.jsonl");
  const std::string text(log.begin(), log.end());
  const std::string field = "\"sent\": ";
  for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + 1)) {
    sent.push_back(std::strtoll(text.c_str() + at + field.size(), nullptr, 10));
  }
  return sent;
}

std::wstring ScratchFile(const std::wstring& name) {
  return testenv::ScratchFolder() + L"\\" + name;
}

// The signed release behind the proxy, and an installer that trusts its publisher.
class SignedReleaseTest : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    if (HasFatalFailure()) return;
    // Every request goes through the test server, whatever host it names.
    SetEnvironmentVariableW(L"http_proxy", server_.Url().c_str());
    SetEnvironmentVariableW(L"no_proxy", nullptr);
    const std::string ini = std::string("[install]\r\nurlrequest=") + kReleaseBase + "\r\n";
    ASSERT_TRUE(WriteFileBytes(DataFolder() + L"\\devconfig.ini", BytesOf(ini)));
    const Bytes key = ReadFileBytes(ScratchFile(L"keys\\publisher.pub"));
    publisherKey_.assign(key.begin(), key.end());
    ASSERT_FALSE(publisherKey_.empty()) << "make_signed_release.sh has not run";
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"http_proxy", nullptr);
    PipelineTest::TearDown();
  }

  // Fetches the manifest with the publisher's key and, when it loads, ticks every
  // component; false when the manifest failed.
  bool FetchManifest() {
    if (!service_) {
      service_ = StartService();
      service_->SetPublisherKey(publisherKey_);
    }
    EXPECT_TRUE(service_->RequestManifest());
    const UiMessage answer = probe_->WaitFor(WM_UI_MANIFEST_RESULT);
    EXPECT_EQ(answer.message, WM_UI_MANIFEST_RESULT);
    probe_->TakeReceived();
    if (answer.wParam != 1) return false;
    service_->SetInstallDir(InstallDir());
    service_->SetResourceDir(ResourceDir());
    for (const ModuleRecord& module : service_->GetModules()) Select(module.appPath);
    probe_->TakeReceived();
    return true;
  }

  std::string Install() {
    lastAttempt_ = RunAttempt();
    switch (lastAttempt_.end) {
      case Attempt::End::Finished: return kFinished;
      case Attempt::End::DownloadFailed:
        return "download failed: " + WideToUtf8(lastAttempt_.failedName);
      case Attempt::End::ExtractFailed:
        return "extract failed: " + WideToUtf8(lastAttempt_.failedName);
      default: return "no end";
    }
  }

  // The wizard's way: fetch the manifest (again, after a failure) and install.
  std::string FetchAndInstall() { return FetchManifest() ? Install() : kManifestFailed; }

  // The honest retry: the manifest again when the last try did not get past it or
  // finished without something it should have had, then an install attempt.
  std::string Retry(const std::string& lastEnd) {
    if (lastEnd == kManifestFailed || lastEnd == kFinished) return FetchAndInstall();
    return Install();
  }

  Picture DockPicture() const {
    if (ModuleOf(L"Dock").iconBytes.empty()) return Picture::None;
    return DockPictureIsThePublishers() ? Picture::Publishers : Picture::Other;
  }

  bool DockPictureIsThePublishers() const {
    const Bytes honest = ReadFileBytes(ServedFile("img/dock.png"));
    return !honest.empty() && ModuleOf(L"Dock").iconBytes == honest;
  }

  // What of the attacker's could have reached the machine.
  std::vector<std::string> AttackerTraces(const std::string& end) const {
    std::vector<std::string> traces;
    const auto expectMissing = [&traces](const std::wstring& path) {
      if (Exists(path)) traces.push_back(WideToUtf8(path));
    };
    expectMissing(InstallDir() + L"\\Evil");
    expectMissing(ResourceDir() + L"\\Dock");
    // Alpha's package is the release's but no component's.
    expectMissing(InstallDir() + L"\\Alpha");
    expectMissing(ResourceDir() + L"\\Alpha");
    expectMissing(DataFolder() + L"\\Alpha");
    std::vector<ServedRequest> requests = server_.Requests();
    requests.insert(requests.end(), lastAttempt_.requests.begin(), lastAttempt_.requests.end());
    for (const ServedRequest& request : requests) {
      if (request.path.find("evil") != std::string::npos) {
        traces.push_back("fetched " + request.path);
      }
    }
    if (end == kFinished || !service_) return traces;
    // No package is unpacked before every one has passed its checks.
    expectMissing(InstallDir());
    const std::string prefix = "download failed: ";
    if (end.compare(0, prefix.size(), prefix) == 0) {
      const ModuleRecord failed = ModuleOf(Utf8ToWide(end.substr(prefix.size())));
      // A package kept for the retry can only be the publisher's own (a failed download
      // leaves the empty name holder).
      const std::wstring served = ServedFile("packages/" + WideToUtf8(PlainFileNameOf(failed.downLoadUrl)));
      if (Exists(failed.packageFile) && FileSizeOf(failed.packageFile) > 0 &&
          ReadFileBytes(failed.packageFile) != ReadFileBytes(served)) {
        traces.push_back(WideToUtf8(failed.packageFile));
      }
      expectMissing(failed.packageFile + L".temp");
      if (!failed.configUrl.empty()) {
        const std::wstring name = failed.configUrl.substr(failed.configUrl.rfind(L'/') + 1);
        expectMissing(DataFolder() + L"\\" + name);
      }
    }
    return traces;
  }

  void ExpectInstalled() {
    EXPECT_TRUE(Exists(InstallDir() + L"\\Portal.exe"));
    EXPECT_EQ(TextOf(InstallDir() + L"\\Fadeout\\fadeout.ini"), "[fadeout] ms=300\n");
    EXPECT_EQ(TextOf(InstallDir() + L"\\Dock\\dock.ini"), "[dock] edge=bottom\n");
    EXPECT_EQ(TextOf(DataFolder() + L"\\dock_config.json"),
              TextOf(ServedFile("cfg/dock_config.json")));
    EXPECT_TRUE(Exists(ResourceDir() + L"\\default_paper\\theme.nivo"));
  }

  std::string publisherKey_;
  Attempt lastAttempt_;
};

class ManInTheMiddleTest : public SignedReleaseTest,
                           public ::testing::WithParamInterface<AttackCase> {};

TEST_P(ManInTheMiddleTest, FailsWithoutATraceOfHisThenAnHonestRetryInstalls) {
  const AttackCase& attack = GetParam();
  server_.SetRules(attack.rules);
  const std::string end = FetchAndInstall();
  EXPECT_EQ(end, attack.end);
  EXPECT_EQ(service_ ? DockPicture() : Picture::None, attack.dockPicture);
  EXPECT_THAT(AttackerTraces(end), ::testing::IsEmpty());

  server_.SetRules("{}");
  server_.ClearRequests();
  ASSERT_EQ(Retry(end), kFinished);
  EXPECT_TRUE(DockPictureIsThePublishers());
  ExpectInstalled();
  // An endless body was read no further than its limit (and what the sockets buffer),
  // however long the server kept sending: by the end of the retry it has noticed.
  const std::vector<int64_t> sent = EndlessBodiesSent();
  if (std::string(attack.rules).find("endless") != std::string::npos) {
    EXPECT_FALSE(sent.empty()) << "the server recorded no endless answer";
  }
  for (const int64_t bytes : sent) EXPECT_LT(bytes, kReadAtMostOfAnEndlessBody);
}

INSTANTIATE_TEST_SUITE_P(Attacks, ManInTheMiddleTest, ::testing::ValuesIn(kAttacks),
                         [](const ::testing::TestParamInfo<AttackCase>& info) {
                           return std::string(info.param.name);
                         });

// Yesterday's release, validly signed then, served to a machine that installed today's:
// refused as a failed manifest. The same release signed again after today's (the
// publisher rolling back) is a new release and installs.
TEST_F(SignedReleaseTest, AnOlderReleaseOnlyAsANewerSignature) {
  const int64_t releaseTime = std::stoll(TextOf(ScratchFile(L"keys\\release_time")));
  ASSERT_EQ(FetchAndInstall(), kFinished);
  EXPECT_EQ(ReadAcceptedManifestTime(), releaseTime);

  // A new installer process, as the machine's next run.
  service_.reset();
  ResetInstallOnceStepsForTesting();
  ResetProgramFolderRemovalForTesting();
  server_.SetRules(R"({"/install/widgets_config.nivo": {"file": "/old/widgets_config.nivo"},
      "/install/widgets_config.nivo.minisig": {"file": "/old/widgets_config.nivo.minisig"}})");
  EXPECT_EQ(FetchAndInstall(), kManifestFailed);
  EXPECT_EQ(RecordText(HKEY_LOCAL_MACHINE, kUninstallEntryKey, L"DisplayVersion"), L"2.0.1");
  EXPECT_EQ(ReadAcceptedManifestTime(), releaseTime);

  service_.reset();
  ResetInstallOnceStepsForTesting();
  ResetProgramFolderRemovalForTesting();
  server_.SetRules(R"({"/install/widgets_config.nivo": {"file": "/rollback/widgets_config.nivo"},
      "/install/widgets_config.nivo.minisig":
          {"file": "/rollback/widgets_config.nivo.minisig"}})");
  EXPECT_EQ(FetchAndInstall(), kFinished);
  EXPECT_EQ(RecordText(HKEY_LOCAL_MACHINE, kUninstallEntryKey, L"DisplayVersion"), L"2.0.0");
  EXPECT_EQ(ReadAcceptedManifestTime(), releaseTime + 60);
}

// Without a publisher key the installer takes the release as it comes, signatures or
// not, as an installer built without one always has.
TEST_F(SignedReleaseTest, WithoutAKeyUnsignedServersKeepWorking) {
  publisherKey_.clear();
  server_.SetRules(R"({"*.minisig": {"status": 404}})");
  ASSERT_EQ(FetchAndInstall(), kFinished);
  EXPECT_TRUE(DockPictureIsThePublishers());
  ExpectInstalled();
}

}  // namespace
}  // namespace nivora
