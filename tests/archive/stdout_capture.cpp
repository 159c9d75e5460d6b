/*
 * Points descriptor 1 at a file and keeps a duplicate of the old one, which Finish puts back
 * before it reads the file.
 */
#include "stdout_capture.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>

#include "common/files.h"

namespace archivetest {

StdoutCapture::StdoutCapture(const std::wstring& file) : file_(file) {
  // Text buffered earlier belongs to the old output and must leave before the switch.
  std::fflush(stdout);
  int target = _wopen(file.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (target < 0) return;
  savedStdout_ = _dup(1);
  _dup2(target, 1);
  _close(target);
}

StdoutCapture::~StdoutCapture() { Finish(); }

std::string StdoutCapture::Finish() {
  // Covers a file that couldn't be opened and a repeated call, such as the destructor's after an
  // explicit Finish.
  if (savedStdout_ < 0) return std::string();
  // Text still buffered must reach the file while descriptor 1 points there.
  std::fflush(stdout);
  _dup2(savedStdout_, 1);
  _close(savedStdout_);
  savedStdout_ = -1;
  nivora::Bytes bytes = nivora::ReadFileBytes(file_);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace archivetest
