// The sample product's programs as the installer and the end-to-end tests meet them:
// real processes started from a folder with a Chinese name, their start records, the
// launcher's window, staying until terminated and where the record goes.
#include <windows.h>

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "common/handles.h"
#include "common/text.h"
#include "support/scoped_variable.h"
#include "support/test_env.h"

namespace nivora {
namespace {

// The sample programs are judged from outside, by exit code, by the JSON lines they append to a
// log and by their window. Each test copies what it needs into a folder of its own and starts it
// from there. A program that ends by itself is waited for before its log is read; one that stays
// is polled through WaitForRecords and WaitForPortalWindow while it runs. Settings travel in
// environment variables, which a child process takes over when it is created, so a ScopedVariable
// has to be in place before Start is called.
constexpr DWORD kExitGuardMs = 60000;  // only guards against a hang; never expected

std::wstring BuiltProgram(const std::wstring& name) {
  return testenv::UnixToWindowsPath(testenv::Var(L"NIVORA_BINARY_DIR")) + L"\\sample\\bin\\" + name;
}

using testenv::ScopedVariable;

// After a failed start the handle is empty and the id is 0, so the tests assert on the handle
// first. The command line is kept to be compared with the one the program records.
struct Started {
  UniqueHandle process;
  DWORD processId = 0;
  std::wstring commandLine;
};

Started Start(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder) {
  Started started;
  // The quotes are needed because the program folder has a blank in its name; without them the
  // path would be split into two arguments.
  started.commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  // CreateProcessW may write into the command line it is given, so it gets a writable,
  // null-terminated copy and the original stays intact.
  std::vector<wchar_t> line(started.commandLine.begin(), started.commandLine.end());
  line.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                     &startup, &info)) {
    // Only the process is waited for later, so the thread handle is closed at once to avoid
    // leaking it.
    CloseHandle(info.hThread);
    started.process.Reset(info.hProcess);
    started.processId = info.dwProcessId;
  }
  return started;
}

// A program that hangs yields STILL_ACTIVE, which is 259 and so matches neither the 0 nor the 7
// that the tests expect.
DWORD WaitForExitCode(const Started& started) {
  if (WaitForSingleObject(started.process.Get(), kExitGuardMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(started.process.Get(), &code);
  return code;
}

std::vector<Json::Value> ReadRecords(const std::wstring& log) {
  Bytes bytes = ReadFileBytes(log);
  std::vector<Json::Value> records;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  for (const std::wstring& line : SplitText(Utf8ToWide(std::string(bytes.begin(), bytes.end())), L"\n")) {
    std::string text = WideToUtf8(line);
    Json::Value record;
    std::string errors;
    // Text that does not parse is skipped: the empty piece after the last line break, or a line
    // caught half written while the program runs. The next poll reads the whole log again and
    // picks that line up.
    if (reader->parse(text.data(), text.data() + text.size(), &record, &errors)) records.push_back(record);
  }
  return records;
}

// Polls until the log holds that many records: a started program writes it at once.
bool WaitForRecords(const std::wstring& log, size_t count) {
  // The limit counts the sleeps alone, 1200 of 50 ms, so the time spent reading the log comes on
  // top.
  for (DWORD waited = 0; waited < kExitGuardMs; waited += 50) {
    if (ReadRecords(log).size() >= count) return true;
    Sleep(50);
  }
  return false;
}

// Carries the wanted process id into the EnumWindows callback and the window found back out.
struct WindowSearch {
  DWORD processId;
  HWND found;
};

// Comparing the owner as well as the class keeps a Portal window of some other process from being
// taken. Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK MatchPortalWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  // Only once shown: the window exists a moment before its ShowWindow.
  if (owner == search->processId && std::wstring(className) == L"NivoraPortalWindow" && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForPortalWindow(DWORD processId) {
  WindowSearch search{processId, nullptr};
  for (DWORD waited = 0; waited < kExitGuardMs && !search.found; waited += 50) {
    // EnumWindows also returns FALSE when the callback stops it, so success is read from the found
    // window and not from its result.
    EnumWindows(MatchPortalWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(50);
  }
  return search.found;
}

class SampleProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->name());
    // The test's name makes the folder its own, so the record counts start from the test's own
    // runs and not from a neighbour's.
    root_ = testenv::ScratchFolder() + L"\\" + std::wstring(name.begin(), name.end());
    programFolder_ = root_ + L"\\程序 目录";
    workFolder_ = root_ + L"\\work";
    ASSERT_TRUE(CreateFolderTree(programFolder_));
    ASSERT_TRUE(CreateFolderTree(workFolder_));
  }

  // A copy of a built program under the given name in the program folder.
  std::wstring Install(const std::wstring& builtName, const std::wstring& asName) {
    std::wstring target = programFolder_ + L"\\" + asName;
    // This is an EXPECT because a fatal assertion cannot be used in a function that returns a
    // value. An existing target is overwritten.
    EXPECT_TRUE(CopyFileW(BuiltProgram(builtName).c_str(), target.c_str(), FALSE)) << WideToUtf8(target);
    return target;
  }

  std::wstring root_, programFolder_, workFolder_;
  ScopedVariable shortShow_{L"NIVORA_SAMPLE_SHOW_MS", L"300"};
};

TEST_F(SampleProgramsTest, EachStartIsRecordedWithPathFolderArgumentsAndRights) {
  struct Case {
    const wchar_t* built;
    const wchar_t* installedAs;
    const wchar_t* log;
  };
  const Case cases[] = {
      {L"Portal.exe", L"Portal.exe", L"portal-started.log"},
      {L"Refresher.exe", L"Refresher.exe", L"refresher-started.log"},
      {L"Refresher.exe", L"Dock.exe", L"dock-started.log"},
  };
  // Refresher.exe installed as Dock.exe has to write dock-started.log, so the log and the recorded
  // name follow the file name at run time, not the name it was built under.
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.installedAs));
    std::wstring program = Install(c.built, c.installedAs);
    std::wstring log = programFolder_ + L"\\" + c.log;
    for (int run = 1; run <= 2; ++run) {
      Started started = Start(program, L"a \"b c\" 壁纸", workFolder_);
      ASSERT_TRUE(started.process);
      EXPECT_EQ(WaitForExitCode(started), 0u);
      std::vector<Json::Value> records = ReadRecords(log);
      // The second run has to find two records, which shows that the log is appended to. The
      // assertion also guards the call of back() below, which needs a record.
      ASSERT_EQ(records.size(), static_cast<size_t>(run)) << "one appended line per start";
      const Json::Value& record = records.back();
      EXPECT_EQ(record["program"].asString(), WideToUtf8(c.installedAs));
      EXPECT_EQ(record["path"].asString(), WideToUtf8(program));
      EXPECT_EQ(record["workingFolder"].asString(), WideToUtf8(workFolder_));
      EXPECT_EQ(record["commandLine"].asString(), WideToUtf8(started.commandLine));
      EXPECT_EQ(record["pid"].asUInt(), started.processId);
      EXPECT_FALSE(record["stay"].asBool());
      EXPECT_TRUE(record["elevated"].isBool());
      EXPECT_TRUE(record["admin"].isBool());
      const std::string type = record["elevationType"].asString();
      EXPECT_TRUE(type == "default" || type == "full" || type == "limited") << type;
      // A full token is elevated and a limited one is not. A default token has no counterpart to
      // switch to, so there the admin right decides: default with admin has to be true, default
      // without it false.
      EXPECT_EQ(record["elevated"].asBool(), type == "full" || (type == "default" && record["admin"].asBool()));
      EXPECT_FALSE(record["time"].asString().empty());
    }
  }
}

TEST_F(SampleProgramsTest, PortalShowsItsWindowAndClosesItByItself) {
  // Overrides the fixture's 300 ms, so that the polling, which looks every 50 ms, has plenty of
  // chances to see the window before it closes.
  ScopedVariable show(L"NIVORA_SAMPLE_SHOW_MS", L"1500");
  Started started = Start(Install(L"Portal.exe", L"Portal.exe"), L"", workFolder_);
  ASSERT_TRUE(started.process);
  HWND window = WaitForPortalWindow(started.processId);
  ASSERT_NE(window, nullptr) << "no Portal window was shown";
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  EXPECT_EQ(std::wstring(title), L"Nivora Portal");
  EXPECT_EQ(WaitForExitCode(started), 0u);
}

TEST_F(SampleProgramsTest, StayingProgramsRunUntilTerminated) {
  struct Case {
    const wchar_t* program;
    const wchar_t* arguments;
    const wchar_t* stayVariable;
    const wchar_t* log;
  };
  const Case cases[] = {
      {L"Portal.exe", L"/stay", L"", L"portal-started.log"},
      {L"Refresher.exe", L"--STAY", L"", L"refresher-started.log"},
      {L"Refresher.exe", L"", L"1", L"refresher-started.log"},
  };
  // Both Refresher cases write to the same log, so the second of them has to wait for two records.
  // Waiting for one would be satisfied by the earlier case's line.
  size_t refresherStarts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(std::wstring(c.program) + L" " + c.arguments + L" " + c.stayVariable));
    ScopedVariable stay(L"NIVORA_SAMPLE_STAY", c.stayVariable);
    std::wstring program = programFolder_ + L"\\" + c.program;
    // The third case reuses the copy that the second one installed.
    if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) Install(c.program, c.program);
    Started started = Start(program, c.arguments, workFolder_);
    ASSERT_TRUE(started.process);
    size_t expected = std::wstring(c.program) == L"Refresher.exe" ? ++refresherStarts : 1;
    ASSERT_TRUE(WaitForRecords(programFolder_ + L"\\" + c.log, expected));
    EXPECT_TRUE(ReadRecords(programFolder_ + L"\\" + c.log).back()["stay"].asBool());
    if (std::wstring(c.program) == L"Portal.exe") {
      EXPECT_NE(WaitForPortalWindow(started.processId), nullptr);
    }
    // Five times the showing time: a program that ignored the request would be gone.
    EXPECT_EQ(WaitForSingleObject(started.process.Get(), 1500), static_cast<DWORD>(WAIT_TIMEOUT));
    // Exit code 7 can be told from the 0 of a normal end, so it shows that the program was still
    // running when it was terminated.
    ASSERT_TRUE(TerminateProcess(started.process.Get(), 7));
    EXPECT_EQ(WaitForExitCode(started), 7u);
  }
}

TEST_F(SampleProgramsTest, RecordGoesToTheLogFolderOrElseToTheTemporaryFolder) {
  std::wstring program = Install(L"Refresher.exe", L"Refresher.exe");
  std::wstring logs = root_ + L"\\logs";
  std::wstring temp = root_ + L"\\temp";
  ASSERT_TRUE(CreateFolderTree(logs));
  ASSERT_TRUE(CreateFolderTree(temp));
  // Windows looks at TMP before TEMP when asked for the temporary folder, so this one variable
  // brings the fallback into the test's own folder.
  ScopedVariable tmp(L"TMP", temp);
  struct Case {
    std::wstring logFolder;
    std::wstring expectedLog;
  };
  const Case cases[] = {
      {logs, logs + L"\\refresher-started.log"},
      // A folder that cannot take the file: the record still lands somewhere findable.
      {root_ + L"\\missing\\deeper", temp + L"\\refresher-started.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.logFolder));
    ScopedVariable logFolder(L"NIVORA_SAMPLE_LOG_DIR", c.logFolder);
    Started started = Start(program, L"", workFolder_);
    ASSERT_TRUE(started.process);
    EXPECT_EQ(WaitForExitCode(started), 0u);
    std::vector<Json::Value> records = ReadRecords(c.expectedLog);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["path"].asString(), WideToUtf8(program));
  }
  // Neither run may have written beside the program, where the record goes when no log folder is
  // set.
  EXPECT_EQ(GetFileAttributesW((programFolder_ + L"\\refresher-started.log").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace nivora
