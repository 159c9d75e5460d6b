// Removes what a test left in the user's temporary folder, which all test programs of
// a run share: the empty package files of the manifest, the copies of the embedded
// package and the folder it is unpacked into.
#ifndef NIVORA_TESTS_ENGINE_TEMP_FOLDER_SWEEPER_H
#define NIVORA_TESTS_ENGINE_TEMP_FOLDER_SWEEPER_H

#include <string>
#include <vector>

namespace nivora {

class TempFolderSweeper {
 public:
  // Notes what the temporary folder holds now.
  TempFolderSweeper();
  // Deletes every file and folder that appeared since.
  ~TempFolderSweeper();
  TempFolderSweeper(const TempFolderSweeper&) = delete;
  TempFolderSweeper& operator=(const TempFolderSweeper&) = delete;

  static std::wstring Folder();

 private:
  std::vector<std::wstring> before_;
};

}  // namespace nivora

#endif
