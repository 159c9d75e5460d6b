// Drive letters of the Wine prefix, changed through Wine's mount manager the way its
// configuration tool does, and put back as they were when a test ends.
#ifndef NIVORA_TESTS_SYSTEM_WINE_DRIVES_H
#define NIVORA_TESTS_SYSTEM_WINE_DRIVES_H

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace testdrives {

struct DriveMapping {
  bool exists = false;
  UINT type = DRIVE_UNKNOWN;  // as GetDriveTypeW reports it
  std::string unixPath;       // the folder the letter points to
};

// The mount manager's record of the letter.
DriveMapping QueryDrive(wchar_t letter);

// A letter that no drive uses (from Z downwards to D), or 0.
wchar_t UnusedDriveLetter();

// Maps a letter to a Unix folder with a drive type (or changes the type of a mapped
// letter) for the lifetime of the object; the former mapping, and the prefix's
// registry record of it, come back afterwards.
class ScopedDrive {
 public:
  ScopedDrive(wchar_t letter, UINT type, const std::string& unixPath);
  ~ScopedDrive();
  ScopedDrive(const ScopedDrive&) = delete;
  ScopedDrive& operator=(const ScopedDrive&) = delete;

  bool ok() const { return ok_; }
  wchar_t letter() const { return letter_; }
  std::wstring Root() const { return std::wstring{letter_, L':', L'\\'}; }

 private:
  wchar_t letter_;
  bool ok_ = false;
  DriveMapping before_;
  bool registryValueBefore_ = false;
  std::wstring registryTextBefore_;
};

// Every fixed drive other than the system drive, reported as a network drive while
// the object lives.
class OnlySystemDriveFixed {
 public:
  OnlySystemDriveFixed();
  bool ok() const { return ok_; }

 private:
  std::vector<std::unique_ptr<ScopedDrive>> changed_;
  bool ok_ = true;
};

}  // namespace testdrives

#endif
