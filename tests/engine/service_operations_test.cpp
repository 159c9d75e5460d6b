// The install service's operations on its module list and folders.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/install_service.h"
#include "engine/install_thread.h"
#include "engine_test_fixture.h"

namespace nivora {
namespace {

// Builds a record without a manifest run. The version is derived from appPath, so "Main" gets
// "Main version" and a test can tell which record an answer came from.
ModuleRecord Module(const std::wstring& appPath, bool selected, int64_t unzipSize,
                    int64_t downloadSize = 0, bool isArchive = true) {
  ModuleRecord m;
  m.isArchive = isArchive;
  m.appPath = appPath;
  m.selected = selected;
  m.unzipSize = unzipSize;
  m.downloadSize = downloadSize;
  m.widgetver = appPath + L" version";
  return m;
}

using ServiceOperationsTest = EngineTest;

TEST_F(ServiceOperationsTest, InstanceIsOneObjectWithTheInitialValues) {
  InstallService& instance = InstallService::Instance();
  EXPECT_EQ(&instance, &InstallService::Instance());
  // The initial values are checked on a separate object, because the shared instance keeps
  // whatever other code in the process has set on it.
  InstallService fresh;
  EXPECT_TRUE(fresh.IsAutoStart());
  EXPECT_EQ(fresh.GetMode(), InstallMode::Online);
  EXPECT_EQ(fresh.GetServiceWindow(), nullptr);
  EXPECT_EQ(fresh.GetPackageData(), nullptr);
  EXPECT_EQ(fresh.GetPackageSize(), 0u);
  EXPECT_TRUE(fresh.GetModules().empty());
  // Pins the numeric values of the modes, so that reordering the enum is noticed.
  EXPECT_EQ(static_cast<int>(InstallMode::Online), 0);
  EXPECT_EQ(static_cast<int>(InstallMode::LocalPackage), 1);
}

// A system that refuses new threads (out of memory or handles).
HANDLE RefuseThread(unsigned(__stdcall*)(void*), void*) { return nullptr; }

TEST_F(ServiceOperationsTest, WorkerThatCannotStartIsReportedAsNotStarted) {
  auto service = StartService();
  // The replaced starter returns a null handle, which both requests must turn into false.
  service->SetThreadStarterForTesting(RefuseThread);
  EXPECT_FALSE(service->RequestManifest());
  EXPECT_FALSE(service->StartInstall());
  // Delivers messages that are already queued, so that a wrongly sent report would be among the
  // received ones.
  probe_->PumpPending();
  EXPECT_TRUE(probe_->TakeReceived().empty()) << "no worker, no report";
}

TEST_F(ServiceOperationsTest, InitKeepsWindowModeAndPackage) {
  const char package[] = "bytes";
  auto service = StartService(InstallMode::LocalPackage, package, 5);
  EXPECT_EQ(service->GetUiWindow(), probe_->Handle());
  EXPECT_EQ(service->GetMode(), InstallMode::LocalPackage);
  // This compares addresses, not text: the service keeps the caller's pointer, so the buffer must
  // outlive its use. The size of 5 leaves out the terminating zero.
  EXPECT_EQ(service->GetPackageData(), package);
  EXPECT_EQ(service->GetPackageSize(), 5u);
}

TEST_F(ServiceOperationsTest, ModuleAccessOutOfRangeGivesAnEmptyRecordAndChangesNothing) {
  InstallService service;
  InstallServiceTestAccess::Modules(service) = {Module(L"Main", true, 1),
                                               Module(L"Dock", false, 2)};
  // Covers an index below the list, the first one past its two records and one far beyond.
  for (int index : {-1, 2, 1000}) {
    SCOPED_TRACE(index);
    ModuleRecord none = service.GetModule(index);
    EXPECT_TRUE(none.appPath.empty());
    EXPECT_FALSE(none.isArchive);
    EXPECT_EQ(none.unzipSize, 0);
    service.SetModuleSelected(index, true);
  }
  EXPECT_TRUE(service.GetModule(0).selected);
  EXPECT_FALSE(service.GetModule(1).selected);
  EXPECT_EQ(service.GetModule(1).appPath, L"Dock");
  service.SetModuleSelected(1, true);
  service.SetModuleSelected(0, false);
  EXPECT_TRUE(service.GetModule(1).selected);
  EXPECT_FALSE(service.GetModules()[0].selected);
}

TEST_F(ServiceOperationsTest, FolderSettersDropOneTrailingBackslash) {
  struct Case {
    std::wstring given;
    std::wstring stored;
  };
  // The cases build on each other: the empty text in the last row must leave the "D:" stored by
  // the row before it. Only one backslash is dropped, so two at the end leave one.
  const Case cases[] = {
      {L"C:\\Nivora", L"C:\\Nivora"},
      {L"C:\\Nivora\\", L"C:\\Nivora"},
      {L"C:\\Nivora\\\\", L"C:\\Nivora\\"},
      {L"D:\\", L"D:"},
      {L"", L"D:"},  // ignored: the previous value stays
  };
  InstallService service;
  InstallServiceTestAccess::Modules(service) = {Module(L"Main", true, 0)};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.given));
    service.SetInstallDir(c.given);
    service.SetResourceDir(c.given);
    EXPECT_EQ(service.GetInstallDir(), c.stored);
    EXPECT_EQ(service.GetResourceDir(), c.stored);
    // Setting the install folder also updates records that are already in the list.
    EXPECT_EQ(service.GetModule(0).installFolder, c.stored);
  }
}

TEST_F(ServiceOperationsTest, EmptyInstallFolderLeavesModulesAlone) {
  InstallService service;
  InstallServiceTestAccess::Modules(service) = {Module(L"Main", true, 0)};
  service.SetInstallDir(L"");
  EXPECT_EQ(service.GetInstallDir(), L"");
  EXPECT_EQ(service.GetModule(0).installFolder, L"");
}

TEST_F(ServiceOperationsTest, RequiredSpaceSumsTheSelectedModules) {
  InstallService service;
  EXPECT_EQ(service.GetRequiredSpace(), 0);
  // An archive counts with its unpacked size and a plain file with its download size: 3000000000
  // for Main, 40 for Plain and 60 for WallPaper, whose unknown download size of -1 plays no part.
  // Dock adds its 500 only once it is selected.
  InstallServiceTestAccess::Modules(service) = {
      Module(L"Main", true, 3000000000LL, 10), Module(L"Dock", false, 500, 20),
      Module(L"Plain", true, 700, 40, /*isArchive=*/false), Module(L"WallPaper", true, 60, -1)};
  EXPECT_EQ(service.GetRequiredSpace(), 3000000000LL + 40 + 60);
  service.SetModuleSelected(1, true);
  EXPECT_EQ(service.GetRequiredSpace(), 3000000000LL + 500 + 40 + 60);
}

TEST_F(ServiceOperationsTest, MainVersionAndLauncherPath) {
  InstallService service;
  EXPECT_EQ(service.GetMainVersion(), L"");
  // The name must match exactly, including case, so "main" is passed over. Of the two "Main"
  // records the first one counts, and the second gets a different version below to prove it.
  InstallServiceTestAccess::Modules(service) = {Module(L"Browser", true, 0),
                                               Module(L"main", true, 0), Module(L"Main", true, 0),
                                               Module(L"Main", true, 0)};
  InstallServiceTestAccess::Modules(service)[3].widgetver = L"not the first";
  EXPECT_EQ(service.GetMainVersion(), L"Main version");

  // Without an install folder the path is the bare file name, with no leading backslash.
  EXPECT_EQ(service.GetLauncherPath(), L"Portal.exe");
  service.SetInstallDir(L"C:\\Program Files\\Nivora\\");
  EXPECT_EQ(service.GetLauncherPath(), L"C:\\Program Files\\Nivora\\Portal.exe");
}

TEST_F(ServiceOperationsTest, ProgressWithoutAServiceWindowGoesNowhere) {
  InstallAttempt attempt;  // of a service not initialised: no service window
  attempt.OnDownloadProgress(10, 1, 10, 0, L"Main");
  // With a window handle of -1, PeekMessageW looks only at messages posted to the thread itself,
  // which is where one posted to a null window would end up.
  MSG msg;
  // A null window would have made it a message of this thread, with a record nobody frees.
  EXPECT_FALSE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_NOREMOVE));
}

TEST_F(ServiceOperationsTest, AutoStartFollowsTheSetter) {
  InstallService service;
  // The initial value is true, so switching it off first shows that the setter has an effect.
  service.SetAutoStart(false);
  EXPECT_FALSE(service.IsAutoStart());
  service.SetAutoStart(true);
  EXPECT_TRUE(service.IsAutoStart());
}

}  // namespace
}  // namespace nivora
