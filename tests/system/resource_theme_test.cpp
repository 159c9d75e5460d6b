/*
 * Builds small folder trees in the scratch area and checks which of them ResourceFolderLacksTheme
 * reports as having no theme. MakeResources creates each tree and returns its path, so the folders
 * already exist when the loop over the case table starts. Together the cases pin the search to one
 * level: theme.nivo counts in a direct subfolder, but not at the top or two levels down.
 */
#include <gtest/gtest.h>

#include "common/files.h"
#include "support/test_env.h"
#include "system/resource_theme.h"

namespace nivora {
namespace {

// Builds a resource folder from (relative path, is folder) entries.
std::wstring MakeResources(const std::wstring& name,
                           std::initializer_list<std::pair<const wchar_t*, bool>> entries) {
  const std::wstring folder = testenv::ScratchFolder() + L"\\themes\\" + name;
  CreateFolderTree(folder);
  // Entries are created in list order, so a folder listed before its file exists by the time the
  // file is written.
  for (const auto& entry : entries) {
    const std::wstring path = folder + L"\\" + entry.first;
    if (entry.second) {
      CreateFolderTree(path);
    } else {
      WriteFileBytes(path, Bytes{'{', '}'});
    }
  }
  return folder;
}

TEST(ResourceThemeTest, ThemeFileInADirectSubfolderCounts) {
  struct Case {
    const wchar_t* label;
    std::wstring folder;
    bool lacksTheme;
  };
  // A folder named theme.nivo gives the same answer as a file of that name, while theme.nivo.bak
  // does not count.
  const Case cases[] = {
      {L"missing folder", testenv::ScratchFolder() + L"\\themes\\none", true},
      {L"empty folder", MakeResources(L"empty", {}), true},
      {L"theme in a subfolder", MakeResources(L"one", {{L"a", true}, {L"b", true}, {L"b\\theme.nivo", false}}),
       false},
      {L"theme as a folder", MakeResources(L"folder", {{L"a\\theme.nivo", true}}), false},
      {L"theme at the top only", MakeResources(L"top", {{L"theme.nivo", false}, {L"a", true}}), true},
      {L"theme two levels down", MakeResources(L"deep", {{L"a\\b", true}, {L"a\\b\\theme.nivo", false}}),
       true},
      {L"other file names", MakeResources(L"other", {{L"a", true}, {L"a\\theme.nivo.bak", false}, {L"a\\Theme.txt", false}}),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ResourceFolderLacksTheme(c.folder), c.lacksTheme);
  }
}

}  // namespace
}  // namespace nivora
