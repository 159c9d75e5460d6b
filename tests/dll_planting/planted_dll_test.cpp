// installer.exe started from a folder where someone planted a DLL under the name of
// every DLL it uses (make_planted_dlls.sh), with Wine told to prefer such native DLLs
// as Windows does: none of them runs, and the installer works as usual up to its
// first question (the manifest is missing on the test server). The same for its build
// that runs as on a Windows 7 without SetDefaultDllDirectories, where the executable's
// folder stays in the DLL search.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/handles.h"
#include "common/text.h"
#include "installation_records.h"
#include "server/test_server_client.h"
#include "support/test_env.h"

namespace {

constexpr DWORD kPatienceMs = 60 * 1000;
constexpr DWORD kPlantedExitCode = 77;

std::wstring PlantedFolder() { return testenv::ScratchFolder() + L"\\planted"; }

std::vector<std::wstring> NamesIn(const wchar_t* file) {
  const nivora::Bytes bytes = nivora::ReadFileBytes(PlantedFolder() + L"\\" + file);
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::vector<std::wstring> names;
  for (std::string name; lines >> name;) names.push_back(nivora::Utf8ToWide(name));
  return names;
}

// "a,b,c=n,b": native (the planted file) before builtin for every name.
std::wstring NativeFirstOverrides(const std::vector<std::wstring>& names) {
  std::wstring overrides;
  for (const std::wstring& name : names) overrides += (overrides.empty() ? L"" : L",") + name;
  return overrides + L"=n,b";
}

// The same order for one program in Wine's registry, which its loader reads in every
// process: a WINEDLLOVERRIDES set in this test's environment does not reach the loader
// of the process it starts. Only the names that are not KnownDLLs: Windows takes those
// from System32 whatever lies beside the program, which Wine does not model for native
// DLLs.
class NativeFirstForProgram {
 public:
  NativeFirstForProgram(const std::wstring& program, const std::vector<std::wstring>& names)
      : key_(L"Software\\Wine\\AppDefaults\\" + program + L"\\DllOverrides") {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
      return;
    }
    const std::wstring order = L"native,builtin";
    for (const std::wstring& name : names) {
      ok_ = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(order.c_str()),
                           static_cast<DWORD>((order.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
  }
  ~NativeFirstForProgram() { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::wstring key_;
  bool ok_ = false;
};

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindMessageBox(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t title[32] = {};
  GetWindowTextW(window, title, 32);
  if (owner != search->process || !IsWindowVisible(window) || lstrcmpW(title, L"mesagebox") != 0) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

class PlantedDllTest : public ::testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override {
    const std::wstring data = testenv::ScratchFolder() + L"\\data";
    records_ = std::make_unique<nivora::InstallationRecords>(data);
    const std::string ini =
        "[install]\r\nurlrequest=" + nivora::WideToUtf8(testenv::ServerUrl()) + "/install/\r\n";
    ASSERT_TRUE(nivora::WriteFileBytes(data + L"\\devconfig.ini", nivora::Bytes(ini.begin(), ini.end())));
  }
  std::unique_ptr<nivora::InstallationRecords> records_;
};

TEST_P(PlantedDllTest, NoPlantedDllRunsInTheInstaller) {
  const std::vector<std::wstring> names = NamesIn(L"names.txt");
  const std::vector<std::wstring> overridden = NamesIn(L"overridden.txt");
  ASSERT_FALSE(names.empty()) << "the prepare step did not run";
  ASSERT_FALSE(overridden.empty()) << "the prepare step did not run";
  for (const std::wstring& name : names) {
    DeleteFileW((PlantedFolder() + L"\\" + name + L".dll.ran").c_str());
  }
  NativeFirstForProgram nativeFirst(GetParam(), overridden);
  ASSERT_TRUE(nativeFirst.ok());
  ASSERT_TRUE(SetEnvironmentVariableW(L"WINEDLLOVERRIDES", NativeFirstOverrides(overridden).c_str()));

  std::wstring path = PlantedFolder() + L"\\" + GetParam();
  std::wstring commandLine = L"\"" + path + L"\"";
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                             PlantedFolder().c_str(), &startup, &info));
  SetEnvironmentVariableW(L"WINEDLLOVERRIDES", nullptr);
  CloseHandle(info.hThread);
  nivora::UniqueHandle process(info.hProcess);

  // Up to the question about the missing manifest: the DLLs for the window, the
  // pictures and the HTTP request have all been loaded by then.
  Search search{info.dwProcessId, nullptr};
  for (DWORD waited = 0; waited < kPatienceMs && search.found == nullptr; waited += 50) {
    if (WaitForSingleObject(process.Get(), 50) != WAIT_TIMEOUT) break;
    EnumWindows(FindMessageBox, reinterpret_cast<LPARAM>(&search));
  }
  DWORD exitCode = STILL_ACTIVE;
  GetExitCodeProcess(process.Get(), &exitCode);
  TerminateProcess(process.Get(), 0);
  WaitForSingleObject(process.Get(), kPatienceMs);

  EXPECT_NE(exitCode, kPlantedExitCode) << "a planted DLL ended the installer";
  EXPECT_EQ(exitCode, STILL_ACTIVE) << "the installer ended before its question";
  EXPECT_NE(search.found, nullptr) << "the installer did not get to its question";
  for (const std::wstring& name : names) {
    EXPECT_FALSE(GetFileAttributesW((PlantedFolder() + L"\\" + name + L".dll.ran").c_str()) !=
                 INVALID_FILE_ATTRIBUTES)
        << nivora::WideToUtf8(name) << ".dll was loaded from the installer's folder and ran";
  }
  EXPECT_FALSE(testserver::RecordedRequestsTo("/install/widgets_config.nivo").empty())
      << "the manifest was not requested";
}

INSTANTIATE_TEST_SUITE_P(Builds, PlantedDllTest,
                         ::testing::Values(L"installer.exe",
                                           L"installer_without_default_dll_directories.exe"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                           return info.index == 0 ? std::string("WithDefaultDllDirectories")
                                                  : std::string("WithoutDefaultDllDirectories");
                         });

}  // namespace
