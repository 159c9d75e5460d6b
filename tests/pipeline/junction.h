// Junctions for the tests: under Wine a Unix symbolic link inside the prefix's drive
// stands for one (Wine reports it as a reparse point, and a Windows program cannot make
// one there), on Windows a real junction (mklink /J; a symbolic link for a file).
#ifndef NIVORA_TESTS_PIPELINE_JUNCTION_H
#define NIVORA_TESTS_PIPELINE_JUNCTION_H

#include <string>

namespace nivora {

// Makes link (which must not exist; its parent must) lead to target, a folder or a file.
// False when it could not be made.
bool MakeJunction(const std::wstring& link, const std::wstring& target);

// Removes the link itself (under Wine a Windows program would remove what it leads to).
// False when it is still there.
bool RemoveJunction(const std::wstring& link);

}  // namespace nivora

#endif
