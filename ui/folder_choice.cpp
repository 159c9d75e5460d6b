/*
 * Decides from the path text alone, without looking at the disk; a pick with no backslash is
 * compared whole.
 */
#include "ui/folder_choice.h"

#include "common/paths.h"

namespace nivora {

std::wstring FolderForPick(const std::wstring& picked, const std::wstring& leaf) {
  const size_t slash = picked.find_last_of(L'\\');
  const std::wstring last = slash == std::wstring::npos ? picked : picked.substr(slash + 1);
  if (last == leaf) return picked;
  return EnsureTrailingBackslash(picked) + leaf;
}

}  // namespace nivora
