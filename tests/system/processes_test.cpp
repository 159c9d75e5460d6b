/*
 * Checks that processes are found and terminated by exact image name, using real idle copies as
 * targets. Each copy gets its own folder and is started before the functions under test run. The
 * exit code tells who ended it: 0 stands for KillProcess, 7 for the test's own Terminate.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "idle_processes.h"
#include "support/test_env.h"
#include "system/processes.h"

namespace nivora {
namespace {

using testprocs::CopyIdleProgram;
using testprocs::IdleProcess;

std::wstring ProcessFolder(const wchar_t* name) {
  return testenv::ScratchFolder() + L"\\processes\\" + name;
}

TEST(ProcessesTest, FindsAndTerminatesThePortalProcess) {
  const std::wstring program = CopyIdleProgram(ProcessFolder(L"portal"), L"Portal.exe");
  ASSERT_FALSE(program.empty());
  IdleProcess portal(program);
  ASSERT_TRUE(portal.started());

  EXPECT_TRUE(IsAnyProcessRunning({L"Portal.exe"}));
  EXPECT_TRUE(IsAnyProcessRunning({L"Refresher.exe", L"Portal.exe"}));
  // One of the two names has no process started here, and the call must still succeed and end the
  // other.
  EXPECT_TRUE(KillProcess({L"Refresher.exe", L"Portal.exe"}));

  DWORD exitCode = 99;
  ASSERT_TRUE(portal.WaitForExit(exitCode));
  EXPECT_EQ(exitCode, 0u);  // terminated by KillProcess, not by the test
}

TEST(ProcessesTest, NamesDifferingInLetterCaseDoNotMatch) {
  const std::wstring program = CopyIdleProgram(ProcessFolder(L"lower"), L"portal.exe");
  ASSERT_FALSE(program.empty());
  IdleProcess portal(program);
  ASSERT_TRUE(portal.started());

  EXPECT_TRUE(IsAnyProcessRunning({L"portal.exe"}));
  EXPECT_FALSE(IsAnyProcessRunning({L"Portal.exe", L"PORTAL.EXE", L"portal.ex", L"portal"}));
  // True with nothing matched: finding no process to end counts as success.
  EXPECT_TRUE(KillProcess({L"Portal.exe", L"PORTAL.EXE"}));

  // Had KillProcess matched, the process would already have ended with code 0.
  portal.Terminate(7);
  DWORD exitCode = 0;
  ASSERT_TRUE(portal.WaitForExit(exitCode));
  EXPECT_EQ(exitCode, 7u);
}

TEST(ProcessesTest, NeverTerminatesItsOwnProcess) {
  // The running test executable serves as the target, so a missing self check would end the whole
  // test run here.
  const std::wstring self = testprocs::OwnImageName();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(IsAnyProcessRunning({self}));
  EXPECT_TRUE(KillProcess({self}));
  // Still here: the test program named itself and survived.
  EXPECT_TRUE(IsAnyProcessRunning({self}));
}

TEST(ProcessesTest, OnlyNamedProcessesAreTouched) {
  const std::wstring program = CopyIdleProgram(ProcessFolder(L"other"), L"NivoraOther.exe");
  ASSERT_FALSE(program.empty());
  IdleProcess other(program);
  ASSERT_TRUE(other.started());

  EXPECT_FALSE(IsAnyProcessRunning({}));
  EXPECT_TRUE(KillProcess({}));
  EXPECT_TRUE(KillProcess({L"NivoraNoSuchProcess.exe"}));
  EXPECT_TRUE(IsAnyProcessRunning({L"NivoraOther.exe"}));

  // Terminating a process that has already ended does not change its exit code, so reading 7
  // proves that it was still alive at this point.
  other.Terminate(7);
  DWORD exitCode = 0;
  ASSERT_TRUE(other.WaitForExit(exitCode));
  EXPECT_EQ(exitCode, 7u);
}

}  // namespace
}  // namespace nivora
