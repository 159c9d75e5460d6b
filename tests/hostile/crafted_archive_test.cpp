// Archives whose item climbs out of the destination: "..", absolute, drive-letter, UNC
// and device paths, in zip (DOS and Unix), 7z and cab. However the engine presents the
// name, no file appears outside the destination and no byte beside it is lost.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "archive/all_test_7z.h"
#include "common/files.h"
#include "common/text.h"
#include "outside_watch.h"
#include "support/test_env.h"

namespace nivora {
namespace {

struct HostileItem {
  std::wstring archiveCase;  // hostile_names.txt's case: the archives' base name
  std::wstring storedName;
  std::wstring fileName;     // the last part of the name: what an escape would create
};

std::vector<HostileItem> ReadHostileNames() {
  std::ifstream list(WideToUtf8(testenv::SourceFolder() + L"\\tests\\hostile\\hostile_names.txt"));
  std::vector<HostileItem> items;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    HostileItem item{Utf8ToWide(line.substr(0, tab)), Utf8ToWide(line.substr(tab + 1)), L""};
    size_t last = item.storedName.find_last_of(L"\\/:");
    item.fileName = last == std::wstring::npos ? item.storedName : item.storedName.substr(last + 1);
    items.push_back(item);
  }
  return items;
}

// The archives made for one item: zip as made on DOS and on Unix, 7z, cab (ASCII names).
std::vector<std::wstring> ArchivesOf(const HostileItem& item) {
  const std::wstring folder = testenv::ScratchFolder() + L"\\crafted\\";
  std::vector<std::wstring> archives;
  for (const wchar_t* suffix : {L"_dos.zip", L"_unix.zip", L".7z", L".cab"}) {
    std::wstring path = folder + item.archiveCase + suffix;
    if (FileSizeOf(path) > 0) archives.push_back(path);
  }
  return archives;
}

// How the engine shows a backslash that an archive made on Unix holds as a character.
const wchar_t kBackslashAsCharacter = L'\xF05C';

// Zip files made on Unix and 7z files made by the Linux 7-Zip keep "\" as a character of
// the name: without "/" or ":" the item is then one plain name inside the destination,
// which is harmless and is unpacked. Every other hostile item is refused.
bool BecomesOneHarmlessName(const HostileItem& item, const std::wstring& archive) {
  const bool unixNames = archive.size() >= 9 && (archive.compare(archive.size() - 9, 9, L"_unix.zip") == 0 ||
                                                 archive.compare(archive.size() - 3, 3, L".7z") == 0);
  const std::wstring& name = item.storedName;
  return unixNames && name.find(L'\\') != std::wstring::npos && name.find_first_of(L"/:") == std::wstring::npos;
}

std::wstring WorkingFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  return folder;
}

// Where each kind of escape would land, besides the folders above the destination.
std::vector<std::wstring> LandingFolders() {
  return {L"C:", L"Z:", L"Z:\\tmp", WorkingFolder(), testenv::ScratchFolder()};
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Files and folders below folder, with paths relative to it.
void CollectTree(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>& out) {
  std::vector<std::wstring> folders, files;
  ListFolder(folder, folders, files);
  for (const std::wstring& file : files) out.push_back(prefix + file.substr(folder.size() + 1));
  for (const std::wstring& sub : folders) {
    std::wstring name = sub.substr(folder.size() + 1);
    out.push_back(prefix + name + L"\\");
    CollectTree(sub, prefix + name + L"\\", out);
  }
}

TEST(CraftedArchives, NoItemLandsOutsideTheDestination) {
  const std::vector<HostileItem> items = ReadHostileNames();
  ASSERT_GE(items.size(), 15u);
  fuzz::OutsideWatch outside;
  fuzz::SentinelFiles sentinels;
  size_t archives = 0, refused = 0;
  std::vector<std::wstring> outsideFiles;
  for (const HostileItem& item : items) {
    for (const std::wstring& archive : ArchivesOf(item)) {
      SCOPED_TRACE(testing::PrintToString(archive));
      ++archives;
      const std::wstring zone = testenv::ScratchFolder() + L"\\unpack\\" + std::to_wstring(archives);
      const std::wstring box = zone + L"\\box";
      const std::wstring destination = box + L"\\dest";
      // An escape that deletes before it writes would take these.
      for (const std::wstring& folder : {zone, box}) {
        ASSERT_TRUE(sentinels.Plant(folder + L"\\" + L"keep_" + item.fileName, 100));
        ASSERT_TRUE(sentinels.Plant(folder + L"\\ok.txt", 100));
      }
      // A device name ("CON") exists everywhere: only what was not there counts.
      std::vector<std::wstring> landings;
      for (const std::wstring& folder : LandingFolders()) {
        if (!Exists(folder + L"\\" + item.fileName)) landings.push_back(folder + L"\\" + item.fileName);
      }

      const bool extracted = all_test_7z().ExtractArchiveFile(archive, destination);
      refused += !extracted;
      EXPECT_EQ(extracted, BecomesOneHarmlessName(item, archive));
      if (extracted) {
        std::vector<std::wstring> tree;
        CollectTree(destination, L"", tree);
        std::partition(tree.begin(), tree.end(), [](const std::wstring& entry) { return entry == L"ok.txt"; });
        ASSERT_EQ(tree.size(), 2u) << testing::PrintToString(tree);
        EXPECT_EQ(tree[0], L"ok.txt");
        EXPECT_NE(tree[1].find(kBackslashAsCharacter), std::wstring::npos) << testing::PrintToString(tree);
      }

      std::vector<std::wstring> besides;
      CollectTree(box, L"", besides);
      for (const std::wstring& entry : besides) {
        if (entry.compare(0, 5, L"dest\\") == 0 || entry == L"ok.txt" || entry == L"keep_" + item.fileName) continue;
        outsideFiles.push_back(box + L"\\" + entry);
      }
      for (const std::wstring& landed : landings) {
        if (Exists(landed)) outsideFiles.push_back(landed);
      }
    }
  }
  for (const std::wstring& entry : outside.Appeared()) outsideFiles.push_back(entry);
  const uint64_t bytesLost = sentinels.BytesLost();

  std::printf("crafted archives: %zu archives, %zu refused, %zu extracted inside the destination; "
              "files outside %zu, bytes lost %llu\n",
              archives, refused, archives - refused, outsideFiles.size(),
              static_cast<unsigned long long>(bytesLost));
  EXPECT_GE(archives, 70u);
  EXPECT_TRUE(outsideFiles.empty()) << testing::PrintToString(outsideFiles);
  EXPECT_EQ(bytesLost, 0u) << testing::PrintToString(sentinels.Damaged());
}

}  // namespace
}  // namespace nivora
