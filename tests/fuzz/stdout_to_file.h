// Sends the process's standard output to a file for a while: the extractor's trace
// lines (one per item) would otherwise flood the console of a long mutation run. The
// file stays in the scratch folder for reading afterwards.
#ifndef NIVORA_TESTS_FUZZ_STDOUT_TO_FILE_H
#define NIVORA_TESTS_FUZZ_STDOUT_TO_FILE_H

#include <string>

namespace nivora {
namespace fuzz {

class StdoutToFile {
 public:
  explicit StdoutToFile(const std::wstring& path);
  ~StdoutToFile();  // standard output goes back where it went before
  StdoutToFile(const StdoutToFile&) = delete;
  StdoutToFile& operator=(const StdoutToFile&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace fuzz
}  // namespace nivora

#endif
