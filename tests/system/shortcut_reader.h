// Reads a shell link back through IShellLinkW.
#ifndef NIVORA_TESTS_SYSTEM_SHORTCUT_READER_H
#define NIVORA_TESTS_SYSTEM_SHORTCUT_READER_H

#include <string>

namespace testshortcut {

struct Shortcut {
  bool loaded = false;
  std::wstring target;
  std::wstring workingFolder;
  std::wstring arguments;
  std::wstring iconPath;
  int iconIndex = -1;
};

// Needs COM on the calling thread.
Shortcut ReadShortcut(const std::wstring& file);

}  // namespace testshortcut

#endif
