#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include "common/handles.h"
#include "idle_processes.h"
#include "support/test_env.h"
#include "system/install_facts.h"
#include "system/processes.h"
#include "system/product_launch.h"

namespace nivora {
namespace {

// The UI thread that launches the product has COM (and OLE) initialised.
class ProductLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
  void TearDown() override { OleUninitialize(); }
};

TEST_F(ProductLaunchTest, LauncherIsPortalInTheInstallFolder) {
  EXPECT_EQ(ProductLauncherPath(L"D:\\Apps\\Nivora"), L"D:\\Apps\\Nivora\\Portal.exe");
  EXPECT_EQ(ProductLauncherPath(L"D:\\"), L"D:\\Portal.exe");
}

// Both ways the launcher starts: the desktop shell's way (whichever LaunchProduct finds
// here) and the direct one it falls back to when no shell answers.
TEST_F(ProductLaunchTest, StartsTheLauncherEitherWay) {
  struct Way {
    const wchar_t* folder;
    void (*launch)(const std::wstring&);
  };
  const Way ways[] = {{L"through the shell", &LaunchProduct}, {L"directly", &LaunchProductDirectly}};
  for (const Way& way : ways) {
    SCOPED_TRACE(testing::Message() << L"launched " << way.folder);
    const std::wstring installDir = testenv::ScratchFolder() + L"\\launch " + way.folder + L"\\Nivora App";
    const std::wstring launcher = testprocs::CopyIdleProgram(installDir, L"Portal.exe");
    ASSERT_FALSE(launcher.empty());

    way.launch(installDir);

    const DWORD id = testprocs::WaitForLaunchedProcess(installDir);
    ASSERT_NE(id, 0u) << "the launcher did not start";
    UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    ASSERT_TRUE(process);
    EXPECT_EQ(WaitForSingleObject(process.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(IsAnyProcessRunning({L"Portal.exe"}, {installDir}));
    TerminateProcess(process.Get(), 0);
    WaitForSingleObject(process.Get(), 60 * 1000);
  }
}

}  // namespace
}  // namespace nivora
