/*
 * Maps short names to places in the scratch folder: shared archives and payload, and a separate
 * folder for each test and tag. Folder listings become sets of relative paths, so a payload tree
 * and an unpacked tree can be compared with ==. The time functions make, read and set the stamps
 * that the extraction tests compare.
 */
#include "fixtures.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/files.h"
#include "common/handles.h"
#include "support/test_env.h"

namespace archivetest {
namespace {

std::wstring Widen(const char* text) { return std::wstring(text, text + strlen(text)); }

// ListFolder gives full paths, and root.size() + 1 cuts off the root and its separator: with root
// C:\t, C:\t\sub\a.txt becomes sub\a.txt. The root must therefore be passed without an ending
// backslash.
void CollectTree(const std::wstring& root, const std::wstring& relative,
                 std::set<std::wstring>& tree) {
  std::vector<std::wstring> folders, files;
  nivora::ListFolder(relative.empty() ? root : root + L"\\" + relative, folders, files);
  for (const std::wstring& file : files) {
    tree.insert(file.substr(root.size() + 1));
  }
  for (const std::wstring& folder : folders) {
    std::wstring name = folder.substr(root.size() + 1);
    tree.insert(name + L"\\");
    CollectTree(root, name, tree);
  }
}

}  // namespace

std::wstring ArchivePath(const std::wstring& name) {
  return testenv::ScratchFolder() + L"\\archives\\" + name;
}

std::wstring PayloadFolder() { return testenv::ScratchFolder() + L"\\payload"; }

std::wstring PayloadFile(const std::wstring& relative) { return PayloadFolder() + L"\\" + relative; }

// Works only while a test is running, since gtest has no current test info otherwise. The same
// test and tag give the same path again.
std::wstring CaseFolder(const std::wstring& tag, bool create) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::wstring name = Widen(test->test_suite_name()) + L"." + Widen(test->name());
  for (wchar_t& c : name) {
    // gtest puts slashes into the names of parameterised tests, and Windows would take them as
    // folder separators.
    if (c == L'/') c = L'_';
  }
  std::wstring folder = testenv::ScratchFolder() + L"\\cases\\" + name + L"\\" + tag;
  if (create) nivora::CreateFolderTree(folder);
  return folder;
}

std::set<std::wstring> TreeOf(const std::wstring& root) {
  std::set<std::wstring> tree;
  CollectTree(root, L"", tree);
  return tree;
}

std::set<std::wstring> FilesOf(const std::wstring& root) {
  std::set<std::wstring> files;
  for (const std::wstring& entry : TreeOf(root)) {
    if (entry.back() != L'\\') files.insert(entry);
  }
  return files;
}

FILETIME MakeTime(WORD year, WORD month, WORD day) {
  SYSTEMTIME system = {};
  system.wYear = year;
  system.wMonth = month;
  system.wDay = day;
  FILETIME time = {};
  SystemTimeToFileTime(&system, &time);
  return time;
}

FILETIME PayloadTime() {
  // The third field is the weekday, which SystemTimeToFileTime ignores, so the day is the 4 after
  // it.
  SYSTEMTIME system = {2021, 3, 0, 4, 5, 6, 7, 0};
  FILETIME time = {};
  SystemTimeToFileTime(&system, &time);
  return time;
}

// On failure the caller's time is left untouched.
bool LastWriteTimeOf(const std::wstring& path, FILETIME& time) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  time = data.ftLastWriteTime;
  return true;
}

bool SetLastWriteTime(const std::wstring& path, const FILETIME& time) {
  // A folder can be opened as a handle only with FILE_FLAG_BACKUP_SEMANTICS.
  nivora::UniqueHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file && SetFileTime(file.Get(), nullptr, nullptr, &time);
}

}  // namespace archivetest
