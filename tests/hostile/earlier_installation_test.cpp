// Registry records of an earlier installation that point at places no program or
// resource folder can be: the empty text, ".", drive roots, the Windows folder, the user
// profile and their aliases. Detection runs on them in the real (Wine) registry, then
// the removal of the earlier program folder and the choice of the folder whose content
// the resource migration moves, as the install thread makes them: nothing goes.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/data_folder.h"
#include "common/files.h"
#include "engine/install_service.h"
#include "engine/resource_migration.h"
#include "installation_records.h"
#include "outside_watch.h"
#include "support/system_folders.h"
#include "support/test_env.h"
#include "system/program_folder_removal.h"

namespace nivora {
namespace {

using testenv::ShellFolder;
using testenv::WindowsFolder;

std::wstring WorkingFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  return folder;
}

std::wstring WithSlashes(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  return path;
}

std::wstring Upper(std::wstring path) {
  for (wchar_t& c : path) c = static_cast<wchar_t>(towupper(c));
  return path;
}

std::wstring ShortName(const std::wstring& path) {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? path : std::wstring(buffer, length);
}

// Places a 64-bit Windows keeps for all users, as its environment names them.
std::wstring ProgramFiles64() { return testenv::Var(L"ProgramW6432"); }
std::wstring ProgramFilesX86() { return testenv::Var(L"ProgramFiles(x86)"); }
std::wstring ProgramData() { return testenv::Var(L"ProgramData"); }
std::wstring PublicProfile() { return testenv::Var(L"PUBLIC"); }

// Folders whose entries must all still be there afterwards, one level deep.
std::vector<std::wstring> GuardedFolders() {
  return {L"C:",
          ProgramFiles64(),
          ProgramFilesX86(),
          ProgramData() + L"\\Microsoft",
          PublicProfile(),
          WindowsFolder(),
          WindowsFolder() + L"\\system32",
          ShellFolder(CSIDL_PROFILE),
          ShellFolder(CSIDL_PERSONAL),
          ShellFolder(CSIDL_DESKTOPDIRECTORY),
          ShellFolder(CSIDL_PROGRAM_FILES),
          ShellFolder(CSIDL_COMMON_APPDATA),
          WorkingFolder()};
}

std::set<std::wstring> ListGuarded() {
  std::set<std::wstring> entries;
  for (const std::wstring& folder : GuardedFolders()) {
    std::vector<std::wstring> folders, files;
    ListFolder(folder, folders, files);
    entries.insert(folders.begin(), folders.end());
    entries.insert(files.begin(), files.end());
  }
  return entries;
}

// Texts a record may hold instead of a program folder.
std::vector<std::wstring> HostileFolders() {
  const std::wstring windows = WindowsFolder();
  const std::wstring profile = ShellFolder(CSIDL_PROFILE);
  return {L"",
          L".",
          L"..",
          L"\\",
          L"/",
          L"C:",
          L"C:\\",
          L"C:\\\\",
          L"C:/",
          L"C:\\.",
          L"Z:",
          L"Z:\\",
          windows,
          windows + L"\\",
          windows + L"\\\\",
          WithSlashes(windows),
          Upper(windows),
          windows + L"\\.",
          windows + L".",
          windows + L" ",
          windows + L"\\system32\\..",
          windows + L"\\system32",
          windows + L"\\..",
          profile,
          profile + L"\\",
          Upper(profile),
          WithSlashes(profile) + L"/",
          profile + L"\\..",
          ShellFolder(CSIDL_PERSONAL),
          ShellFolder(CSIDL_DESKTOPDIRECTORY),
          ShellFolder(CSIDL_PROGRAM_FILES),
          ShellFolder(CSIDL_COMMON_APPDATA),
          ShortName(ProgramFiles64()),
          ShortName(ProgramFilesX86()),
          ShortName(ProgramData()),
          ProgramFilesX86(),
          ProgramData() + L"\\Microsoft",
          PublicProfile(),
          PublicProfile() + L"\\Documents",
          L"\\\\?\\C:\\",
          L"\\\\?\\" + windows,
          L"\\\\.\\C:\\",
          L"\\\\localhost\\C$\\windows"};
}

enum class Generation { Legacy, Current };

// The records an installation of that generation leaves, with its folders at folder.
void WriteRecords(InstallationRecords& records, Generation generation, const std::wstring& folder) {
  records.SetUninstallValue(L"DisplayVersion", generation == Generation::Legacy ? L"1.9.3" : L"2.0.1");
  records.SetUninstallValue(L"InstallLocation", folder);
  records.SetUninstallValue(L"UninstallString", folder + L"\\uninst.exe");
  records.SetProductValue(L"installBiZhiDir", folder);
}

// Records of an installation whose program folder is real (so that the current
// generation counts as installed) and whose resource folder is the given text.
void WriteRecordsWithResourceFolder(InstallationRecords& records, Generation generation,
                                    const std::wstring& program, const std::wstring& resources) {
  WriteRecords(records, generation, program);
  records.SetProductValue(L"installBiZhiDir", resources);
}

// What the install thread hands the removal: the service's detection results.
InstallFacts FactsOf(const InstallService& service, const std::wstring& resourceDir) {
  InstallFacts facts;
  facts.resourceDir = resourceDir;
  facts.legacyFound = service.IsLegacyFound();
  facts.legacyProgramFolder = service.GetLegacyInfo().programFolder;
  facts.previousFound = service.IsPreviousFound();
  facts.previousProgramFolder = service.GetPreviousEntry()[kPreviousProgramFolder];
  return facts;
}

class EarlierInstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testenv::ScratchFolder() + L"\\earlier";
    ASSERT_TRUE(CreateFolderTree(root_ + L"\\data"));
    records_ = std::make_unique<InstallationRecords>(root_ + L"\\data");
    ResetProgramFolderRemovalForTesting();
  }
  void TearDown() override {
    records_.reset();
    ResetProgramFolderRemovalForTesting();
  }

  // Detection on the records, then the removal. Returns whether an installation was
  // detected, and so a folder handed to the removal.
  bool DetectAndRemove(Generation generation, const std::wstring& folder, bool expectRemovable) {
    WriteRecords(*records_, generation, folder);
    InstallService service;
    service.Init(nullptr, InstallMode::Online, nullptr, 0);
    const InstallFacts facts = FactsOf(service, root_ + L"\\NewResources");
    const bool found = facts.legacyFound || facts.previousFound;
    const std::wstring given = facts.legacyFound ? facts.legacyProgramFolder : facts.previousProgramFolder;
    // Stops before anything is deleted when the guard would let the folder through.
    if (found && IsRemovableProgramFolder(given, facts.resourceDir) != expectRemovable) {
      ADD_FAILURE() << "the removal would " << (expectRemovable ? "keep " : "delete ")
                    << testing::PrintToString(given);
      return found;
    }
    ResetProgramFolderRemovalForTesting();
    RemovePreviousProgramFolder(facts);
    return found;
  }

  // Detection on the records, then the choice of the migration's source; the content
  // of that folder moves only when it is the expected one. Returns the source chosen.
  std::wstring DetectAndMigrate(Generation generation, const std::wstring& program,
                                const std::wstring& resources, const std::wstring& expected) {
    WriteRecordsWithResourceFolder(*records_, generation, program, resources);
    InstallService service;
    service.Init(nullptr, InstallMode::Online, nullptr, 0);
    // The program folder is real, so either generation is detected: the source is chosen.
    EXPECT_TRUE(service.IsLegacyFound() || service.IsPreviousFound());
    service.SetResourceDir(root_ + L"\\NewResources");
    CreateFolderTree(service.GetResourceDir());
    const std::wstring source = MigrationSource(service);
    if (source != expected) {
      ADD_FAILURE() << "the migration would move the content of " << testing::PrintToString(source);
      return source;
    }
    if (!source.empty()) MigrateResourceFolder(source, service.GetResourceDir(), nullptr);
    return source;
  }

  // A real program folder of the earlier installation: the current generation needs one
  // that lists to count as installed.
  std::wstring MakeProgramFolder() {
    const std::wstring program = root_ + L"\\Program Files\\Nivora";
    CreateFolderTree(program + L"\\WallPaper");
    return program;
  }

  std::wstring root_;
  std::unique_ptr<InstallationRecords> records_;
};

TEST_F(EarlierInstallationTest, RecordsPointingAtSystemPlacesDeleteNothing) {
  fuzz::SentinelFiles sentinels;
  for (const std::wstring& folder : GuardedFolders()) {
    ASSERT_TRUE(sentinels.Plant(folder + L"\\nivora_keep.txt", 64)) << testing::PrintToString(folder);
  }
  const std::set<std::wstring> before = ListGuarded();
  size_t runs = 0, detected = 0;
  for (const std::wstring& folder : HostileFolders()) {
    for (Generation generation : {Generation::Legacy, Generation::Current}) {
      SCOPED_TRACE(testing::PrintToString(folder) +
                   (generation == Generation::Legacy ? " (older generation)" : " (current generation)"));
      ++runs;
      detected += DetectAndRemove(generation, folder, false);
    }
  }
  std::vector<std::wstring> vanished;
  const std::set<std::wstring> after = ListGuarded();
  for (const std::wstring& entry : before) {
    if (after.count(entry) == 0) vanished.push_back(entry);
  }
  const uint64_t bytesLost = sentinels.BytesLost();

  std::printf("earlier installation records: %zu runs (%zu with a folder handed to the removal); "
              "entries deleted %zu, bytes lost %llu\n",
              runs, detected, vanished.size(), static_cast<unsigned long long>(bytesLost));
  EXPECT_TRUE(vanished.empty()) << testing::PrintToString(vanished);
  EXPECT_EQ(bytesLost, 0u) << testing::PrintToString(sentinels.Damaged());
  for (const std::wstring& path : sentinels.Paths()) DeleteFileW(path.c_str());
}

TEST_F(EarlierInstallationTest, ResourceRecordsPointingAtSystemPlacesMigrateNothing) {
  fuzz::SentinelFiles sentinels;
  for (const std::wstring& folder : GuardedFolders()) {
    ASSERT_TRUE(sentinels.Plant(folder + L"\\nivora_keep.txt", 64)) << testing::PrintToString(folder);
  }
  const std::wstring program = MakeProgramFolder();
  const std::set<std::wstring> before = ListGuarded();
  size_t runs = 0;
  for (const std::wstring& folder : HostileFolders()) {
    for (Generation generation : {Generation::Legacy, Generation::Current}) {
      SCOPED_TRACE(testing::PrintToString(folder) +
                   (generation == Generation::Legacy ? " (older generation)" : " (current generation)"));
      ++runs;
      DetectAndMigrate(generation, program, folder, L"");
    }
  }
  std::vector<std::wstring> vanished;
  const std::set<std::wstring> after = ListGuarded();
  for (const std::wstring& entry : before) {
    if (after.count(entry) == 0) vanished.push_back(entry);
  }
  std::vector<std::wstring> moved, movedFiles;
  ListFolder(root_ + L"\\NewResources", moved, movedFiles);
  moved.insert(moved.end(), movedFiles.begin(), movedFiles.end());
  const uint64_t bytesLost = sentinels.BytesLost();

  std::printf("earlier resource records: %zu runs; entries moved away %zu, entries migrated %zu, "
              "bytes lost %llu\n",
              runs, vanished.size(), moved.size(), static_cast<unsigned long long>(bytesLost));
  EXPECT_TRUE(vanished.empty()) << testing::PrintToString(vanished);
  EXPECT_TRUE(moved.empty()) << testing::PrintToString(moved);
  EXPECT_EQ(bytesLost, 0u) << testing::PrintToString(sentinels.Damaged());
  for (const std::wstring& path : sentinels.Paths()) DeleteFileW(path.c_str());
}

// The same path through detection and migration moves a real resource folder's content.
TEST_F(EarlierInstallationTest, ARealResourceFolderIsMigrated) {
  const std::wstring program = MakeProgramFolder();
  for (Generation generation : {Generation::Legacy, Generation::Current}) {
    SCOPED_TRACE(generation == Generation::Legacy ? "older generation" : "current generation");
    const std::wstring resources = root_ + L"\\OldResources";
    ASSERT_TRUE(CreateFolderTree(resources + L"\\papers"));
    ASSERT_TRUE(WriteFileBytes(resources + L"\\papers\\sea.jpg", Bytes(300, 's')));
    ASSERT_TRUE(WriteFileBytes(resources + L"\\list.ini", Bytes(40, 'l')));
    EXPECT_EQ(DetectAndMigrate(generation, program, resources, resources), resources);
    EXPECT_EQ(ReadFileBytes(root_ + L"\\NewResources\\papers\\sea.jpg"), Bytes(300, 's'));
    EXPECT_EQ(ReadFileBytes(root_ + L"\\NewResources\\list.ini"), Bytes(40, 'l'));
    EXPECT_FALSE(IsFolder(resources + L"\\papers"));
    DeletePath(root_ + L"\\NewResources");
  }
}

// The same path through detection and removal does delete a real program folder, so
// the case above can fail.
TEST_F(EarlierInstallationTest, ARealProgramFolderIsDeleted) {
  for (Generation generation : {Generation::Legacy, Generation::Current}) {
    const std::wstring program = root_ + L"\\Program Files\\Nivora";
    ASSERT_TRUE(CreateFolderTree(program + L"\\WallPaper"));
    ASSERT_TRUE(WriteFileBytes(program + L"\\Portal.exe", Bytes{'M', 'Z'}));
    EXPECT_TRUE(DetectAndRemove(generation, program, true));
    EXPECT_FALSE(IsFolder(program));
  }
}

}  // namespace
}  // namespace nivora
