// The wizard's folder picker.
#ifndef NIVORA_SYSTEM_FOLDER_PICKER_H
#define NIVORA_SYSTEM_FOLDER_PICKER_H

#include <string>

namespace nivora {

// Shows the shell's folder dialog ("浏览文件夹", owned by the foreground window);
// the picked file-system folder, or empty when cancelled.
std::wstring BrowseForFolder();

}  // namespace nivora

#endif
