// Sends this process's standard output into a file for a while, to read back what the
// code under test printed.
#ifndef NIVORA_TESTS_ARCHIVE_STDOUT_CAPTURE_H
#define NIVORA_TESTS_ARCHIVE_STDOUT_CAPTURE_H

#include <string>

namespace archivetest {

class StdoutCapture {
 public:
  explicit StdoutCapture(const std::wstring& file);
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Restores standard output and returns what was written meanwhile (UTF-8 bytes).
  std::string Finish();

 private:
  std::wstring file_;
  int savedStdout_ = -1;
};

}  // namespace archivetest

#endif
