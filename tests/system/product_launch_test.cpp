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

bool ShellDoesNotAnswer(const std::wstring&) { return false; }
bool Elevated() { return true; }
bool NotElevated() { return false; }
UniqueHandle NoShellToken() { return UniqueHandle(); }

// The desktop shell's token where this Wine has a shell window, else this process's own
// (a real token either way, for a real CreateProcessWithTokenW).
UniqueHandle ShellOrOwnToken() {
  UniqueHandle token = OpenDesktopShellToken();
  if (token) return token;
  UniqueHandle own;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE, own.Receive())) return own;
  DuplicateTokenEx(own.Get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary,
                   token.Receive());
  return token;
}

// Every way the launcher starts as the desktop user: the system's own (whichever it
// finds here), with the desktop shell's token when the shell does not answer an
// elevated installer, and directly when the installer is not elevated after all.
TEST_F(ProductLaunchTest, StartsTheLauncherEitherWay) {
  struct Way {
    const wchar_t* folder;
    DesktopLaunchWays ways;
  };
  const Way ways[] = {
      {L"the system's way", SystemLaunchWays()},
      {L"with the shell's token", {&ShellDoesNotAnswer, &Elevated, &ShellOrOwnToken}},
      {L"directly", {&ShellDoesNotAnswer, &NotElevated, &NoShellToken}},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(testing::Message() << L"launched " << way.folder);
    const std::wstring installDir = testenv::ScratchFolder() + L"\\launch " + way.folder + L"\\Nivora App";
    const std::wstring launcher = testprocs::CopyIdleProgram(installDir, L"Portal.exe");
    ASSERT_FALSE(launcher.empty());

    EXPECT_EQ(LaunchProduct(installDir, way.ways), LaunchOutcome::kStarted);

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

// An elevated installer whose desktop shell neither answers nor lends its token starts
// nothing: the product would run as administrator.
TEST_F(ProductLaunchTest, NothingStartsElevatedWithoutTheDesktopUser) {
  const std::wstring installDir = testenv::ScratchFolder() + L"\\launch refused\\Nivora App";
  ASSERT_FALSE(testprocs::CopyIdleProgram(installDir, L"Portal.exe").empty());
  DeleteFileW((installDir + L"\\started.txt").c_str());

  EXPECT_EQ(LaunchProduct(installDir, {&ShellDoesNotAnswer, &Elevated, &NoShellToken}),
            LaunchOutcome::kNoUnelevatedWay);

  // A start would have created the process before the call returned.
  EXPECT_FALSE(IsAnyProcessRunning({L"Portal.exe"}, {installDir}));
  EXPECT_EQ(GetFileAttributesW((installDir + L"\\started.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Started with a token, an address runs the command the user's associations give its
// scheme; a program runs from its quoted path.
TEST_F(ProductLaunchTest, CommandLinesForTheShellsToken) {
  const std::wstring classes = L"nivoratest";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (classes + L"\\shell\\open\\command").c_str(), 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring command = L"\"C:\\Browsers\\browser.exe\" --url \"%1\"";
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                 static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  HKEY root = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, classes.c_str(), 0, KEY_ALL_ACCESS, &root), ERROR_SUCCESS);
  RegSetValueExW(root, L"URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
  RegCloseKey(root);

  EXPECT_EQ(DesktopCommandLine(L"nivoratest://www.nivora.example/templates/protocol.html"),
            L"\"C:\\Browsers\\browser.exe\" --url \"nivoratest://www.nivora.example/templates/protocol.html\"");
  EXPECT_EQ(DesktopCommandLine(L"D:\\My Apps\\Nivora\\Portal.exe"), L"\"D:\\My Apps\\Nivora\\Portal.exe\"");
  EXPECT_EQ(DesktopCommandLine(L"nivoranoscheme://x"), L"");
  RegDeleteTreeW(HKEY_CLASSES_ROOT, classes.c_str());
}

}  // namespace
}  // namespace nivora
