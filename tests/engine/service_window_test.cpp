// The service window: worker reports posted to it as real window messages, pumped on
// the test thread, and the WM_UI messages it forwards to a real main window.
#include <windows.h>
#include <process.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/handles.h"
#include "engine/install_service.h"
#include "engine/install_thread.h"
#include "engine/service_messages.h"
#include "engine_test_fixture.h"

namespace nivora {
namespace {

using Names = std::vector<std::wstring>;
constexpr int64_t kMB = 1024 * 1024;

// Everything not passed in stays at the record's default, so a test sees locks, install folders
// and process names only where it or the service has set them.
ModuleRecord Module(const std::wstring& appPath, bool selected, int64_t downloadSize = 0) {
  ModuleRecord m;
  m.isArchive = true;
  m.appPath = appPath;
  m.selected = selected;
  m.downloadSize = downloadSize;
  return m;
}

// What a download does on the install thread: half of "B" arrived.
unsigned __stdcall ReportHalfOfB(void* serviceWindow) {
  // The attempt lives on this thread's stack and is gone on return, while the test thread handles
  // the report later, so nothing in the message may point back into it.
  InstallAttempt attempt;
  attempt.serviceWindow = static_cast<HWND>(serviceWindow);
  attempt.OnDownloadProgress(50, 4 * kMB, 8 * kMB, 0, L"B");
  return 0;
}

// The helpers below each post one report to the service window and then pump through probe_ until
// the matching WM_UI message is there. The service window belongs to the test thread, so its
// handling runs inside that wait, and once a helper returns with the answer the module list can be
// checked without any locking.
class ServiceWindowTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    service_ = StartService();
  }
  void TearDown() override {
    // The service goes first, in the reverse order of SetUp, so that it does not outlive what the
    // base class prepared.
    service_.reset();
    EngineTest::TearDown();
  }

  // What a manifest thread posts on success; returns the main window's answer.
  UiMessage DeliverManifest(const ModuleList& list) {
    // The list is copied into a record that travels with the message, so a test can deliver the
    // same list twice. wParam 1 marks success; a failure is posted with 0 and no record.
    EXPECT_TRUE(PostRecord(service_->GetServiceWindow(), WM_SVC_MANIFEST_DONE, 1,
                           std::make_unique<ModuleList>(list)));
    return probe_->WaitFor(WM_UI_MANIFEST_RESULT);
  }
  // With progressing 0 the same figures go out as a failure, which lets a test see that they are
  // dropped. The raw 77 equals no percentage expected in these tests, so it would show up if it
  // were passed on.
  UiMessage ReportDownload(const std::wstring& name, int64_t downloaded, int64_t total,
                           WPARAM progressing = 1) {
    auto report = std::make_unique<RawDownloadProgress>();
    report->percent = 77;  // the HTTP client's own figure is not used
    report->downloaded = downloaded;
    report->total = total;
    report->name = name;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return a message. If posting fails, the wait below ends at its guard time with
    // message 0.
    EXPECT_TRUE(PostRecord(service_->GetServiceWindow(), WM_SVC_DOWNLOAD_PROGRESS, progressing,
                           std::move(report)));
    return probe_->WaitFor(WM_UI_DOWNLOAD_PROGRESS);
  }
  // extractedOne is the wParam and also picks the raw percentage. The answer counts modules
  // instead: one of four selected modules done comes back as 25, not 100.
  UiMessage ReportExtraction(const std::wstring& name, WPARAM extractedOne) {
    auto report = std::make_unique<RawExtractProgress>();
    report->percent = extractedOne ? 100 : 0;
    report->name = name;
    EXPECT_TRUE(PostRecord(service_->GetServiceWindow(), WM_SVC_EXTRACT_PROGRESS, extractedOne,
                           std::move(report)));
    return probe_->WaitFor(WM_UI_EXTRACT_PROGRESS);
  }

  std::unique_ptr<InstallService> service_;
};

TEST_F(ServiceWindowTest, IsAHiddenWindowOfItsOwnClass) {
  ASSERT_NE(service_->GetServiceWindow(), nullptr);
  wchar_t className[64] = {};
  GetClassNameW(service_->GetServiceWindow(), className, 64);
  EXPECT_STREQ(className, L"InstallServiceMsgWndClass");
  EXPECT_FALSE(IsWindowVisible(service_->GetServiceWindow()));
  // Windows hands posted messages only to the thread that created the window, so the pumping in
  // these tests depends on this being the same thread.
  EXPECT_EQ(GetWindowThreadProcessId(service_->GetServiceWindow(), nullptr), GetCurrentThreadId());
  // A second service registers the class again without harm and gets its own window.
  auto second = StartService();
  EXPECT_NE(second->GetServiceWindow(), nullptr);
  EXPECT_NE(second->GetServiceWindow(), service_->GetServiceWindow());
}

TEST_F(ServiceWindowTest, ManifestFailureIsForwarded) {
  // Written straight into the service, so that there is a list to lose without a successful
  // manifest before the failure.
  InstallServiceTestAccess::Modules(*service_) = {Module(L"Kept", true)};
  ASSERT_TRUE(PostMessageW(service_->GetServiceWindow(), WM_SVC_MANIFEST_DONE, 0, 0));
  UiMessage answer = probe_->WaitFor(WM_UI_MANIFEST_RESULT);
  EXPECT_EQ(answer.message, WM_UI_MANIFEST_RESULT);
  EXPECT_EQ(answer.wParam, 0u);
  EXPECT_EQ(answer.lParam, 0);
  EXPECT_EQ(service_->GetModules().size(), 1u);  // the list stays as it was
}

TEST_F(ServiceWindowTest, ManifestListReplacesModulesPreselectsAndExtendsTheKillList) {
  ModuleRecord main = Module(L"Main", true);
  main.secondAppNames = {L"Portal.exe", L"Refresher.exe"};
  main.thirdAppNames = {L"Helper.exe"};
  ModuleRecord wallPaper = Module(L"WallPaper", false);
  wallPaper.secondAppNames = {L"WallPaper.exe"};
  // The second, lower-case wallpaper differs from the preselected name only in case.
  ModuleList list = {main, wallPaper, Module(L"Dock", false), Module(L"wallpaper", false)};

  UiMessage answer = DeliverManifest(list);
  EXPECT_EQ(answer.message, WM_UI_MANIFEST_RESULT);
  EXPECT_EQ(answer.wParam, 1u);
  EXPECT_EQ(answer.lParam, 0);
  ModuleList modules = service_->GetModules();
  ASSERT_EQ(modules.size(), 4u);
  EXPECT_TRUE(modules[1].selected);  // "WallPaper" preselected, not locked
  EXPECT_FALSE(modules[1].locked);
  EXPECT_FALSE(modules[2].selected);
  EXPECT_FALSE(modules[3].selected);  // the comparison is exact
  EXPECT_EQ(modules[0].installFolder, L"");  // no install folder chosen yet
  // The order is fixed: modules as listed, and within a module the second names before the third
  // ones. WallPaper's process is there although the manifest did not select that module.
  EXPECT_EQ(service_->GetKillList(),
            (Names{L"Portal.exe", L"Refresher.exe", L"Helper.exe", L"WallPaper.exe"}));

  // A second manifest replaces the list and appends the processes again.
  service_->SetModuleSelected(2, true);
  DeliverManifest(list);
  // Dock was ticked just before the second delivery. Its record is replaced by the manifest's
  // unselected one, so the earlier choice is gone.
  EXPECT_FALSE(service_->GetModule(2).selected);
  // Duplicates are not dropped: the four names of the first delivery are followed by the same
  // four, eight entries in all.
  EXPECT_EQ(service_->GetKillList(),
            (Names{L"Portal.exe", L"Refresher.exe", L"Helper.exe", L"WallPaper.exe",
                   L"Portal.exe", L"Refresher.exe", L"Helper.exe", L"WallPaper.exe"}));
}

TEST_F(ServiceWindowTest, ComponentsOfEarlierInstallationsAreLockedAndSelected) {
  // Dock has no module in the manifest below and must not add one. Widgets comes from the other
  // list, which has to lock and select in the same way.
  InstallServiceTestAccess::LegacyComponents(*service_) = {L"WallPaper", L"Fadeout", L"Dock"};
  InstallServiceTestAccess::PreviousComponents(*service_) = {L"Widgets"};
  DeliverManifest({Module(L"Fadeout", false), Module(L"Widgets", false), Module(L"Clock", false),
                   Module(L"WallPaper", false)});
  ModuleList modules = service_->GetModules();
  ASSERT_EQ(modules.size(), 4u);
  EXPECT_TRUE(modules[0].locked && modules[0].selected);
  EXPECT_TRUE(modules[1].locked && modules[1].selected);
  // Clock is in neither list and keeps the state the manifest gave it.
  EXPECT_FALSE(modules[2].locked || modules[2].selected);
  // WallPaper would be selected anyway, so here it is the lock that shows the effect of the
  // earlier installation.
  EXPECT_TRUE(modules[3].locked && modules[3].selected);
}

TEST_F(ServiceWindowTest, InstallFolderReachesModulesBeforeAndAfterTheManifest) {
  service_->SetInstallDir(L"C:\\Nivora\\");
  // The trailing backslash is cut, so callers can append one and a name without doubling it.
  EXPECT_EQ(service_->GetInstallDir(), L"C:\\Nivora");
  EXPECT_TRUE(service_->GetModules().empty());
  DeliverManifest({Module(L"Main", true), Module(L"Dock", false)});
  // The folder was chosen while there were no modules, so the service has to remember it and fill
  // it in for the list that arrives later.
  for (const ModuleRecord& m : service_->GetModules()) EXPECT_EQ(m.installFolder, L"C:\\Nivora");

  service_->SetInstallDir(L"D:\\Other");
  for (const ModuleRecord& m : service_->GetModules()) EXPECT_EQ(m.installFolder, L"D:\\Other");
  service_->SetInstallDir(L"");
  // An empty folder is ignored as a whole: neither the service nor its modules lose the last one
  // set.
  EXPECT_EQ(service_->GetInstallDir(), L"D:\\Other");
  for (const ModuleRecord& m : service_->GetModules()) EXPECT_EQ(m.installFolder, L"D:\\Other");
}

TEST_F(ServiceWindowTest, DownloadProgressWeighsBytesOverAllSelectedModules) {
  ModuleList list = {Module(L"A", true, 10 * kMB), Module(L"B", true, 30 * kMB),
                     Module(L"Unselected", false, 100 * kMB)};
  DeliverManifest(list);

  UiMessage first = ReportDownload(L"A", 5 * kMB, 10 * kMB);
  ASSERT_EQ(first.message, WM_UI_DOWNLOAD_PROGRESS);
  EXPECT_EQ(first.wParam, 1u);
  const auto& p = first.As<DownloadProgress>();
  EXPECT_EQ(p.downloaded, 5 * kMB);
  // The basis is the 10 + 30 MB of the selected modules, not the 10 MB the report names and not
  // the unselected 100 MB. 5 of 40 MB is 12.5 percent.
  EXPECT_EQ(p.total, 40 * kMB);
  EXPECT_EQ(p.percent, 12);  // 12.5 truncated
  EXPECT_EQ(p.name, L"A");
  EXPECT_EQ(service_->GetModule(0).downloaded, 5 * kMB);

  // A finished, B under way: A's bytes count as well.
  ReportDownload(L"A", 10 * kMB, 10 * kMB);
  UiMessage second = ReportDownload(L"B", 3 * kMB, 30 * kMB);
  // The 10 MB stored for A plus the 3 MB just reported for B, out of 40 MB.
  EXPECT_EQ(second.As<DownloadProgress>().downloaded, 13 * kMB);
  EXPECT_EQ(second.As<DownloadProgress>().percent, 32);  // 32.5 truncated
  EXPECT_EQ(second.As<DownloadProgress>().name, L"B");

  // A name that matches no module updates nothing and still reports.
  UiMessage stray = ReportDownload(L"Nobody", 1 * kMB, 2 * kMB);
  // The reported bytes are added to what the modules already hold, 10 + 3 + 1 = 14 MB, though
  // neither module's own count changes.
  EXPECT_EQ(stray.As<DownloadProgress>().downloaded, 14 * kMB);
  EXPECT_EQ(stray.As<DownloadProgress>().total, 40 * kMB);
  EXPECT_EQ(stray.As<DownloadProgress>().name, L"Nobody");
  EXPECT_EQ(service_->GetModule(0).downloaded, 10 * kMB);
  EXPECT_EQ(service_->GetModule(1).downloaded, 3 * kMB);
}

TEST_F(ServiceWindowTest, DownloadFailureIsForwardedWithZeros) {
  DeliverManifest({Module(L"A", true, 10 * kMB)});
  UiMessage failure = ReportDownload(L"A", 4 * kMB, 10 * kMB, 0);
  ASSERT_EQ(failure.message, WM_UI_DOWNLOAD_PROGRESS);
  EXPECT_EQ(failure.wParam, 0u);
  const auto& p = failure.As<DownloadProgress>();
  EXPECT_EQ(p.percent, 0);
  EXPECT_EQ(p.downloaded, 0);
  EXPECT_EQ(p.total, 0);
  // The name survives the zeros, so the main window can still say which module failed.
  EXPECT_EQ(p.name, L"A");
  // The 4 MB of the failed report are not stored either, so they cannot enter a later sum.
  EXPECT_EQ(service_->GetModule(0).downloaded, 0);
}

TEST_F(ServiceWindowTest, PercentWithoutABasisIsZero) {
  // No selected module at all, or sizes the server did not announce.
  DeliverManifest({Module(L"A", false, 10 * kMB)});
  UiMessage unselected = ReportDownload(L"A", 5 * kMB, 10 * kMB);
  // With nothing selected the sum is 0, and the percentage must be 0 without dividing by it.
  EXPECT_EQ(unselected.As<DownloadProgress>().total, 0);
  EXPECT_EQ(unselected.As<DownloadProgress>().percent, 0);
  UiMessage noneSelected = ReportExtraction(L"A", 1);
  EXPECT_EQ(noneSelected.As<ExtractProgress>().selected, 0);
  EXPECT_EQ(noneSelected.As<ExtractProgress>().percent, 0);

  DeliverManifest({Module(L"A", true, -1)});
  UiMessage unknown = ReportDownload(L"A", 5 * kMB, -1);
  // The unknown size of the one selected module is passed on as -1. Dividing by it would give a
  // negative percentage, hence the 0 below.
  EXPECT_EQ(unknown.As<DownloadProgress>().total, -1);
  EXPECT_EQ(unknown.As<DownloadProgress>().percent, 0);
}

TEST_F(ServiceWindowTest, OnDownloadProgressFromAnotherThreadReachesTheMainWindow) {
  DeliverManifest({Module(L"A", true, 8 * kMB), Module(L"B", true, 8 * kMB)});
  // The download reports on its own thread; only a posted message comes back.
  UniqueHandle thread(reinterpret_cast<HANDLE>(
      _beginthreadex(nullptr, 0, ReportHalfOfB, service_->GetServiceWindow(), 0, nullptr)));
  ASSERT_TRUE(thread);
  // This wait does not pump, which works because the report is posted: a message sent across
  // threads would wait for this thread and block both.
  WaitForSingleObject(thread.Get(), INFINITE);
  UiMessage forwarded = probe_->WaitFor(WM_UI_DOWNLOAD_PROGRESS);
  ASSERT_EQ(forwarded.message, WM_UI_DOWNLOAD_PROGRESS);
  EXPECT_EQ(forwarded.wParam, 1u);
  EXPECT_EQ(forwarded.As<DownloadProgress>().downloaded, 4 * kMB);
  // B's report spoke of 8 MB and 50 percent; over both selected modules it is 4 of 16 MB, so 25
  // percent.
  EXPECT_EQ(forwarded.As<DownloadProgress>().total, 16 * kMB);
  EXPECT_EQ(forwarded.As<DownloadProgress>().percent, 25);
  EXPECT_EQ(service_->GetModule(1).downloaded, 4 * kMB);
}

TEST_F(ServiceWindowTest, ExtractionProgressCountsModules) {
  DeliverManifest({Module(L"Main", true), Module(L"Browser", true), Module(L"Launch", true),
                   Module(L"WallPaper", false), Module(L"Dock", true)});
  // WallPaper was preselected by the service: five selected modules.
  service_->SetModuleSelected(3, false);

  UiMessage first = ReportExtraction(L"Main", 1);
  ASSERT_EQ(first.message, WM_UI_EXTRACT_PROGRESS);
  EXPECT_EQ(first.wParam, 1u);
  EXPECT_EQ(first.As<ExtractProgress>().extracted, 1);
  // WallPaper, unticked above, does not count. Four modules remain, so each finished one is worth
  // 25 percent.
  EXPECT_EQ(first.As<ExtractProgress>().selected, 4);
  EXPECT_EQ(first.As<ExtractProgress>().percent, 25);
  EXPECT_EQ(first.As<ExtractProgress>().name, L"Main");
  EXPECT_TRUE(service_->GetModule(0).extracted);

  // The answer is not looked at, but waiting for it takes it out of the probe; otherwise the next
  // wait would return Browser's message instead of Dock's.
  ReportExtraction(L"Browser", 1);
  UiMessage third = ReportExtraction(L"Dock", 1);
  EXPECT_EQ(third.As<ExtractProgress>().extracted, 3);
  EXPECT_EQ(third.As<ExtractProgress>().percent, 75);

  UiMessage failure = ReportExtraction(L"Launch", 0);
  EXPECT_EQ(failure.wParam, 0u);
  // A failure does not repeat the 3 of 4 reached so far: all figures are zero and only the name is
  // kept.
  EXPECT_EQ(failure.As<ExtractProgress>().percent, 0);
  EXPECT_EQ(failure.As<ExtractProgress>().extracted, 0);
  EXPECT_EQ(failure.As<ExtractProgress>().selected, 0);
  EXPECT_EQ(failure.As<ExtractProgress>().name, L"Launch");
  EXPECT_FALSE(service_->GetModule(2).extracted);
}

TEST_F(ServiceWindowTest, MigrationProgressAndTheEndAreForwarded) {
  // No manifest is delivered here, so these figures come through as posted instead of being worked
  // out from modules.
  auto record = std::make_unique<MigrationProgress>();
  record->percent = 50;
  record->done = 1;
  record->total = 2;
  record->source = L"D:\\Old\\Theme1";
  record->destination = L"E:\\New";
  ASSERT_TRUE(
      PostRecord(service_->GetServiceWindow(), WM_SVC_MIGRATION_PROGRESS, 0, std::move(record)));
  UiMessage migration = probe_->WaitFor(WM_UI_MIGRATION_PROGRESS);
  ASSERT_EQ(migration.message, WM_UI_MIGRATION_PROGRESS);
  // Unlike in download and extraction reports, 0 does not mark a failure here.
  EXPECT_EQ(migration.wParam, 0u);
  const auto& m = migration.As<MigrationProgress>();
  EXPECT_EQ(m.percent, 50);
  EXPECT_EQ(m.done, 1);
  EXPECT_EQ(m.total, 2);
  EXPECT_EQ(m.source, L"D:\\Old\\Theme1");
  EXPECT_EQ(m.destination, L"E:\\New");

  ASSERT_TRUE(PostMessageW(service_->GetServiceWindow(), WM_SVC_INSTALL_DONE, 0, 0));
  UiMessage done = probe_->WaitFor(WM_UI_INSTALL_FINISHED);
  EXPECT_EQ(done.message, WM_UI_INSTALL_FINISHED);
  EXPECT_EQ(done.wParam, 0u);
  EXPECT_EQ(done.lParam, 0);
}

TEST_F(ServiceWindowTest, EachReportGivesExactlyOneMessage) {
  // DeliverManifest also takes the manifest's answer out of the probe, so it is not counted below.
  DeliverManifest({Module(L"A", true, 10)});
  // All three are queued before anything is pumped. The counts 0, 1 and 2 tell them apart, so a
  // merged, lost or reordered report would be noticed.
  for (int i = 0; i < 3; ++i) {
    auto report = std::make_unique<RawDownloadProgress>();
    report->name = L"A";
    report->downloaded = i;
    ASSERT_TRUE(
        PostRecord(service_->GetServiceWindow(), WM_SVC_DOWNLOAD_PROGRESS, 1, std::move(report)));
  }
  ASSERT_TRUE(PostMessageW(service_->GetServiceWindow(), WM_APP + 5, 0, 0));  // not ours: ignored
  probe_->PumpPending();
  std::deque<UiMessage> received = probe_->TakeReceived();
  // Fatal, because the loop below indexes three entries.
  ASSERT_EQ(received.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(received[i].message, WM_UI_DOWNLOAD_PROGRESS);
    EXPECT_EQ(received[i].As<DownloadProgress>().downloaded, i);
  }
}

}  // namespace
}  // namespace nivora
