// Quitting the wizard while an install runs: the process's static destruction frees
// the install service while the install thread still works. Here the service lives in
// pages of its own, released when it is destroyed, so any later read of it by the
// thread is an access violation that ends the test program; the thread must finish
// the installation on what it copied when it started.
#include <windows.h>

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "common/text.h"
#include "engine/install_service.h"
#include "engine/service_messages.h"
#include "pipeline_fixture.h"
#include "system/registry_records.h"

namespace nivora {
namespace {

struct QuitPoint {
  const char* what;
  UINT after;  // the wizard quits once this message came; 0: right after the start
};

void PrintTo(const QuitPoint& point, std::ostream* os) { *os << point.what; }

InstallService* NewServiceInPagesOfItsOwn() {
  void* pages = VirtualAlloc(nullptr, sizeof(InstallService), MEM_COMMIT | MEM_RESERVE,
                             PAGE_READWRITE);
  return pages == nullptr ? nullptr : new (pages) InstallService();
}

void DestroyAndReleasePages(InstallService* service) {
  service->~InstallService();
  VirtualFree(service, 0, MEM_RELEASE);
}

class QuitDuringInstallTest : public PipelineTest,
                              public ::testing::WithParamInterface<QuitPoint> {};

TEST_P(QuitDuringInstallTest, InstallThreadFinishesOnItsOwnCopy) {
  server_.Serve("/install/widgets_config.nivo", ManifestText(Product()));
  InstallService* service = NewServiceInPagesOfItsOwn();
  ASSERT_NE(service, nullptr);
  ASSERT_TRUE(service->Init(probe_->Handle(), InstallMode::Online, nullptr, 0));
  ASSERT_TRUE(service->RequestManifest());
  ASSERT_EQ(probe_->WaitFor(WM_UI_MANIFEST_RESULT).wParam, 1u);
  service->SetInstallDir(InstallDir());
  service->SetResourceDir(ResourceDir());
  // Slow enough that every quit point falls inside the attempt.
  server_.SetRules(R"({"/install/packages/*.7z": {"throttle": 400000}})");

  ASSERT_TRUE(service->StartInstall());
  if (GetParam().after != 0) {
    ASSERT_EQ(probe_->WaitFor(GetParam().after).message, GetParam().after);
  }
  DestroyAndReleasePages(service);

  // No report can come any more: the end shows in the product's records.
  bool registered = false;
  for (int i = 0; i < 2400 && !registered; ++i) {
    registered = RecordText(HKEY_LOCAL_MACHINE, kUninstallEntryKey, L"DisplayVersion") == L"2.0.1";
    if (!registered) Sleep(50);
  }
  ASSERT_TRUE(registered) << "the install thread did not finish";
  EXPECT_EQ(FileSizeOf(InstallDir() + L"\\Portal.exe"), 4000);
  EXPECT_EQ(FileSizeOf(InstallDir() + L"\\WallPaper\\Viewer.exe"), 2500);
}

INSTANTIATE_TEST_SUITE_P(
    Points, QuitDuringInstallTest,
    ::testing::Values(QuitPoint{"right after the start", 0},
                      QuitPoint{"during the downloads", WM_UI_DOWNLOAD_PROGRESS},
                      QuitPoint{"during the extraction", WM_UI_EXTRACT_PROGRESS}));

}  // namespace
}  // namespace nivora
