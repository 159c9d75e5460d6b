/*
 * Finds writes that went astray, in two ways. OutsideWatch lists names in a few watched places
 * when constructed and again in Appeared, and reports the new ones; SentinelFiles compares the
 * content of files it planted itself. Create the watch after the test's own setup outside the
 * scratch folder and before the code under test runs. LiesBelow answers the same question for a
 * single path.
 */
#include "outside_watch.h"

#include <windows.h>

#include <cwchar>

#include "support/test_env.h"

namespace nivora {
namespace fuzz {
namespace {

struct WatchedRoot {
  std::wstring folder;
  int depth;  // levels below the root's own entries that are listed too
};

// Deep enough for the system drive's tree; a symbolic link is listed, never followed.
constexpr int kWholeTree = 24;

std::wstring FullPath(const std::wstring& path) {
  wchar_t buffer[4096];
  DWORD length = GetFullPathNameW(path.c_str(), 4096, buffer, nullptr);
  // When the buffer is too small the call returns the size needed, not a length, so that counts as
  // a failure too.
  if (length == 0 || length >= 4096) return std::wstring();
  return std::wstring(buffer, length);
}

bool SamePathOrBelow(const std::wstring& folder, const std::wstring& path) {
  if (path.size() < folder.size() || _wcsnicmp(path.c_str(), folder.c_str(), folder.size()) != 0) {
    return false;
  }
  // The next character must be a separator, or C:\tmp2 would count as below C:\tmp.
  return path.size() == folder.size() || path[folder.size()] == L'\\';
}

bool IsLink(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void ListBelow(const std::wstring& folder, int depth, const std::wstring& skipped,
               std::set<std::wstring>& entries) {
  std::vector<std::wstring> folders;
  std::vector<std::wstring> files;
  ListFolder(folder, folders, files);
  entries.insert(files.begin(), files.end());
  for (const std::wstring& sub : folders) {
    if (SamePathOrBelow(skipped, sub)) continue;
    // The trailing backslash keeps a folder apart from a file of the same name, so one replaced by
    // the other shows up as new.
    entries.insert(sub + L'\\');
    // Following links could loop or list the same tree again.
    if (depth > 0 && !IsLink(sub)) ListBelow(sub, depth - 1, skipped, entries);
  }
}

std::wstring ParentOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? path : path.substr(0, slash);
}

// The same for every path: two paths that name one file (a folder reached through a
// link) then hold what both expect.
Bytes SentinelContent(size_t size) {
  Bytes bytes(size);
  uint32_t state = 2166136261u;
  for (char& b : bytes) {
    state = state * 1664525u + 1013904223u;
    // The top byte is used because the low bits of such a generator repeat after a short period.
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace

OutsideWatch::OutsideWatch() : scratch_(FullPath(testenv::ScratchFolder())) {
  // ListWatched reads scratch_, so that member must be set first.
  before_ = ListWatched();
}

std::set<std::wstring> OutsideWatch::ListWatched() const {
  const WatchedRoot roots[] = {
      {L"C:", kWholeTree},
      {L"Z:", 0},
      {testenv::UnixToWindowsPath(testenv::Var(L"HOME")), 2},
      {ParentOf(scratch_), 0},
  };
  std::set<std::wstring> entries;
  for (const WatchedRoot& root : roots) {
    if (!root.folder.empty()) ListBelow(root.folder, root.depth, scratch_, entries);
  }
  return entries;
}

std::vector<std::wstring> OutsideWatch::Appeared() const {
  std::vector<std::wstring> appeared;
  for (const std::wstring& entry : ListWatched()) {
    if (before_.count(entry) == 0) appeared.push_back(entry);
  }
  return appeared;
}

bool LiesBelow(const std::wstring& folder, const std::wstring& path) {
  std::wstring fullFolder = FullPath(folder);
  std::wstring fullPath = FullPath(path);
  while (!fullFolder.empty() && fullFolder.back() == L'\\') fullFolder.pop_back();
  return !fullFolder.empty() && fullPath.size() > fullFolder.size() + 1 &&
         SamePathOrBelow(fullFolder, fullPath);
}

bool SentinelFiles::Plant(const std::wstring& path, size_t size) {
  Bytes content = SentinelContent(size);
  if (!WriteFileBytes(path, content)) return false;
  // Both lists grow together, and after a successful write only, so one index serves path and
  // content.
  paths_.push_back(path);
  contents_.push_back(std::move(content));
  return true;
}

uint64_t SentinelFiles::BytesLost() const {
  uint64_t lost = 0;
  for (size_t i = 0; i < paths_.size(); ++i) {
    // A file counts in full: one changed byte in 1000 adds 1000.
    if (ReadFileBytes(paths_[i]) != contents_[i]) lost += contents_[i].size();
  }
  return lost;
}

std::vector<std::wstring> SentinelFiles::Damaged() const {
  std::vector<std::wstring> damaged;
  for (size_t i = 0; i < paths_.size(); ++i) {
    if (ReadFileBytes(paths_[i]) != contents_[i]) damaged.push_back(paths_[i]);
  }
  return damaged;
}

}  // namespace fuzz
}  // namespace nivora
