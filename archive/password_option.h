// The password handed to an extraction; a null pointer to it means "no password".
#ifndef NIVORA_ARCHIVE_PASSWORD_OPTION_H
#define NIVORA_ARCHIVE_PASSWORD_OPTION_H

#include <string>

namespace SevenZip {

struct PasswordOption {
  bool defined = false;
  std::wstring password;
};

}  // namespace SevenZip

#endif
