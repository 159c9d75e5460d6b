// Where a folder picked in the wizard's folder dialog leads.
#ifndef NIVORA_UI_FOLDER_CHOICE_H
#define NIVORA_UI_FOLDER_CHOICE_H

#include <string>

namespace nivora {

// The picked folder itself when its last part (after the last backslash) is exactly leaf,
// compared case-sensitively; otherwise the picked folder with leaf appended as a subfolder.
// D:\Games -> D:\Games\Nivora, D:\Games\nivora -> D:\Games\nivora\Nivora, E:\ -> E:\Nivora.
std::wstring FolderForPick(const std::wstring& picked, const std::wstring& leaf);

}  // namespace nivora

#endif
