// Where make_fixtures.sh left the archives and the payload they hold, and fresh
// folders for each test to unpack into.
#ifndef NIVORA_TESTS_ARCHIVE_FIXTURES_H
#define NIVORA_TESTS_ARCHIVE_FIXTURES_H

#include <windows.h>

#include <set>
#include <string>

namespace archivetest {

// An archive made by make_fixtures.sh, by file name.
std::wstring ArchivePath(const std::wstring& name);
// The folder that was packed (readme.txt, bin\tool.exe, sub\..., emptydir, 资源\说明.txt).
std::wstring PayloadFolder();
std::wstring PayloadFile(const std::wstring& relative);

// A new empty folder for the running test (tag tells cases of one test apart); not
// created when create is false, so tests can see whether extraction made it.
std::wstring CaseFolder(const std::wstring& tag, bool create = true);

// Every file and folder below root, as relative paths; folders end in a backslash.
std::set<std::wstring> TreeOf(const std::wstring& root);
// Only the files of TreeOf.
std::set<std::wstring> FilesOf(const std::wstring& root);

// The time every payload entry was stamped with: 2021-03-04 05:06:07 UTC.
FILETIME PayloadTime();
bool LastWriteTimeOf(const std::wstring& path, FILETIME& time);
// Sets a file's or folder's last write time.
bool SetLastWriteTime(const std::wstring& path, const FILETIME& time);
FILETIME MakeTime(WORD year, WORD month, WORD day);

}  // namespace archivetest

#endif
