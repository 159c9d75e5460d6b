#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// The folder of this test program, where its own image lies.
std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return FolderOf(std::wstring(path, length));
}

TEST(ProcessesTest, FindsAndTerminatesThePortalProcess) {
  const std::wstring program = CopyIdleProgram(ProcessFolder(L"portal"), L"Portal.exe");
  ASSERT_FALSE(program.empty());
  IdleProcess portal(program);
  ASSERT_TRUE(portal.started());

  const std::vector<std::wstring> folders = {ProcessFolder(L"portal")};
  EXPECT_TRUE(IsAnyProcessRunning({L"Portal.exe"}, folders));
  EXPECT_TRUE(IsAnyProcessRunning({L"Refresher.exe", L"Portal.exe"}, folders));
  EXPECT_TRUE(KillProcess({L"Refresher.exe", L"Portal.exe"}, folders));

  DWORD exitCode = 99;
  ASSERT_TRUE(portal.WaitForExit(exitCode));
  EXPECT_EQ(exitCode, 0u);  // terminated by KillProcess, not by the test
}

TEST(ProcessesTest, NamesDifferingInLetterCaseDoNotMatch) {
  const std::wstring program = CopyIdleProgram(ProcessFolder(L"lower"), L"portal.exe");
  ASSERT_FALSE(program.empty());
  IdleProcess portal(program);
  ASSERT_TRUE(portal.started());

  const std::vector<std::wstring> folders = {ProcessFolder(L"lower")};
  EXPECT_TRUE(IsAnyProcessRunning({L"portal.exe"}, folders));
  EXPECT_FALSE(IsAnyProcessRunning({L"Portal.exe", L"PORTAL.EXE", L"portal.ex", L"portal"}, folders));
  EXPECT_TRUE(KillProcess({L"Portal.exe", L"PORTAL.EXE"}, folders));

  // Had KillProcess matched, the process would already have ended with code 0.
  portal.Terminate(7);
  DWORD exitCode = 0;
  ASSERT_TRUE(portal.WaitForExit(exitCode));
  EXPECT_EQ(exitCode, 7u);
}

TEST(ProcessesTest, NeverTerminatesItsOwnProcess) {
  const std::wstring self = testprocs::OwnImageName();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(IsAnyProcessRunning({self}, {OwnFolder()}));
  EXPECT_TRUE(KillProcess({self}, {OwnFolder()}));
  // Still here: the test program named itself and survived.
  EXPECT_TRUE(IsAnyProcessRunning({self}, {OwnFolder()}));
}

TEST(ProcessesTest, OnlyNamedProcessesAreTouched) {
  const std::wstring program = CopyIdleProgram(ProcessFolder(L"other"), L"NivoraOther.exe");
  ASSERT_FALSE(program.empty());
  IdleProcess other(program);
  ASSERT_TRUE(other.started());

  const std::vector<std::wstring> folders = {ProcessFolder(L"other")};
  EXPECT_FALSE(IsAnyProcessRunning({}, folders));
  EXPECT_TRUE(KillProcess({}, folders));
  EXPECT_TRUE(KillProcess({L"NivoraNoSuchProcess.exe"}, folders));
  EXPECT_TRUE(IsAnyProcessRunning({L"NivoraOther.exe"}, folders));

  other.Terminate(7);
  DWORD exitCode = 0;
  ASSERT_TRUE(other.WaitForExit(exitCode));
  EXPECT_EQ(exitCode, 7u);
}

// The list can name any image (csrss.exe): a process of that name started from
// elsewhere is not the product's and is neither reported nor stopped, while the one in
// the program folder (a component's subfolder included) is. Folders that would take in
// everything (a drive root, empty or relative texts) count as no folder at all.
TEST(ProcessesTest, OnlyProcessesFromTheProductsFoldersAreStopped) {
  const std::wstring program = ProcessFolder(L"program\\Nivora");
  const std::wstring inside = CopyIdleProgram(program + L"\\WallPaper", L"Viewer.exe");
  const std::wstring outside = CopyIdleProgram(ProcessFolder(L"program\\Nivora2"), L"Viewer.exe");
  ASSERT_FALSE(inside.empty());
  ASSERT_FALSE(outside.empty());
  IdleProcess ours(inside);
  IdleProcess stranger(outside);
  ASSERT_TRUE(ours.started());
  ASSERT_TRUE(stranger.started());

  const std::wstring drive = program.substr(0, 3);
  EXPECT_FALSE(IsAnyProcessRunning({L"Viewer.exe"}, {}));
  EXPECT_FALSE(IsAnyProcessRunning({L"Viewer.exe"}, {drive, L"", L"processes", L"\\"}));
  EXPECT_TRUE(KillProcess({L"Viewer.exe"}, {drive, L""}));
  EXPECT_TRUE(IsAnyProcessRunning({L"Viewer.exe"}, {ProcessFolder(L"program\\Nivora2")}));

  EXPECT_TRUE(KillProcess({L"Viewer.exe"}, {L"C:\\NoSuchFolder", program + L"\\"}));
  DWORD exitCode = 99;
  ASSERT_TRUE(ours.WaitForExit(exitCode));
  EXPECT_EQ(exitCode, 0u) << "the product's own process was not stopped";
  EXPECT_TRUE(stranger.IsRunning()) << "a process from outside the product's folders was stopped";
  EXPECT_FALSE(IsAnyProcessRunning({L"Viewer.exe"}, {program}));
}

}  // namespace
}  // namespace nivora
