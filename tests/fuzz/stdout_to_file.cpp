/*
 * Redirects at descriptor level: the constructor keeps a duplicate of the old target in saved_,
 * and the destructor puts it back.
 */
#include "stdout_to_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>

namespace nivora {
namespace fuzz {

StdoutToFile::StdoutToFile(const std::wstring& path) {
  // Text still buffered belongs to the old target, so it leaves before the switch.
  std::fflush(stdout);
  int file = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (file < 0) return;
  saved_ = _dup(_fileno(stdout));
  _dup2(file, _fileno(stdout));
  _close(file);
}

StdoutToFile::~StdoutToFile() {
  // Still -1 when the file could not be opened.
  if (saved_ < 0) return;
  std::fflush(stdout);
  _dup2(saved_, _fileno(stdout));
  _close(saved_);
}

}  // namespace fuzz
}  // namespace nivora
