// Format values, detection order and detection on real archives; the item list read
// without extracting; the engine's registered formats and codecs.
#include <gtest/gtest.h>

#include <algorithm>

#include "archive/archive_formats.h"
#include "archive/engine_registration.h"
#include "archive/sevenzip_archive.h"
#include "common/files.h"
#include "fixtures.h"

namespace SevenZip {
namespace {

using archivetest::ArchivePath;

// Format values and the engine's handler ids are two separate numberings. kFormatLzma86 is 10 and
// maps to 11, while 11 taken as a format value is unknown and falls back to 7, the id of 7z, as do
// 3 and -1.
TEST(ArchiveFormats, HandlerIdsOfFormatValues) {
  const struct {
    int32_t format;
    uint8_t handlerId;
  } cases[] = {{kFormatNone, 7}, {kFormat7z, 7}, {kFormatZip, 1}, {kFormatCab, 8},
               {kFormatLzma, 10}, {kFormatLzma86, 11}, {3, 7}, {-1, 7}, {11, 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(HandlerIdOf(c.format), c.handlerId) << "format " << c.format;
  }
}

// The basic order is 1, 10, 9, 8, 2. The current format moves to the front and is dropped from its
// old place: 8 gives 8, 1, 10, 9, 2. An unknown value such as 5 is not tried at all and leaves the
// basic order as it is.
TEST(ArchiveFormats, DetectionTriesCurrentFormatFirstThenTheOthersOnce) {
  const struct {
    int32_t current;
    std::vector<int32_t> order;
  } cases[] = {
      {kFormat7z, {1, 10, 9, 8, 2}},  {kFormatZip, {2, 1, 10, 9, 8}},
      {kFormatCab, {8, 1, 10, 9, 2}}, {kFormatLzma, {9, 1, 10, 8, 2}},
      {kFormatLzma86, {10, 1, 9, 8, 2}}, {kFormatNone, {1, 10, 9, 8, 2}},
      {5, {1, 10, 9, 8, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectionCandidates(c.current), c.order) << "current " << c.current;
  }
}

TEST(ArchiveFormats, EngineHasEveryFormatAndCodecPackagesNeed) {
  EXPECT_TRUE(intl::EnsureEngineRegistered());
  std::vector<std::wstring> missing = intl::MissingEngineParts();
  // Prints the names of the absent parts, so a failure shows which format or codec wasn't
  // registered.
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

// The two failures leave different states: a file that opens but fits no format resets the value
// to kFormatNone, while one that can't be opened keeps the value set before.
TEST(ArchiveFormats, DetectsEachFormatFromTheFile) {
  const struct {
    const wchar_t* archive;
    int32_t startFormat;
    int32_t detected;
    bool found;
  } cases[] = {
      {L"7z_default.7z", kFormat7z, kFormat7z, true},
      {L"zip_deflate.zip", kFormat7z, kFormatZip, true},
      {L"zip_deflate.zip", kFormatCab, kFormatZip, true},
      {L"pkg.cab", kFormat7z, kFormatCab, true},
      {L"xz.lzma", kFormat7z, kFormatLzma, true},
      {L"sdk.lzma", kFormatZip, kFormatLzma, true},
      {L"sdk.lzma86", kFormat7z, kFormatLzma86, true},
      {L"7z_default.7z", kFormatZip, kFormat7z, true},
      {L"unknown.bin", kFormat7z, kFormatNone, false},
      {L"no such archive.7z", kFormatZip, kFormatZip, false},  // unopened: format kept
  };
  for (const auto& c : cases) {
    SevenZipArchive archive;
    // Setting the path succeeds even for the file that doesn't exist; the failure only shows once
    // detection tries to open it.
    EXPECT_TRUE(archive.SetArchivePath(ArchivePath(c.archive)));
    archive.SetFormat(c.startFormat);
    EXPECT_EQ(archive.DetectFormat(), c.found) << c.archive;
    EXPECT_EQ(archive.GetFormat(), c.detected) << c.archive;
  }
}

// Without SetFormat, asking for the format is enough to start the detection; no DetectFormat call
// is needed first.
TEST(ArchiveFormats, GetFormatDetectsUnlessGiven) {
  SevenZipArchive detected;
  detected.SetArchivePath(ArchivePath(L"pkg.cab"));
  EXPECT_EQ(detected.GetFormat(), kFormatCab);

  // A given format is taken as it is, even when it is wrong for the file.
  SevenZipArchive given;
  given.SetArchivePath(ArchivePath(L"pkg.cab"));
  given.SetFormat(kFormatZip);
  EXPECT_EQ(given.GetFormat(), kFormatZip);
  // Loading doesn't fall back to detection when the given format fails, so the cabinet read as a
  // zip gives no items.
  EXPECT_FALSE(given.LoadItemInfo());
  EXPECT_EQ(given.GetItemCount(), 0u);
}

TEST(ArchiveFormats, ItemListMatchesThePayload) {
  const wchar_t* archives[] = {L"7z_default.7z", L"7z_mx9.7z", L"zip_deflate.zip", L"pkg.cab"};
  for (const wchar_t* name : archives) {
    SevenZipArchive archive;
    archive.SetArchivePath(ArchivePath(name));
    ASSERT_TRUE(archive.LoadItemInfo()) << name;
    std::vector<std::wstring> names = archive.GetItemNames();
    std::vector<uint32_t> sizes = archive.GetItemSizes();
    ASSERT_EQ(names.size(), archive.GetItemCount());
    ASSERT_EQ(sizes.size(), names.size());
    for (const std::wstring& file : archivetest::FilesOf(archivetest::PayloadFolder())) {
      // Each payload file is searched for by name, since archives may list folders as items too
      // and in an order of their own.
      auto found = std::find(names.begin(), names.end(), file);
      ASSERT_NE(found, names.end()) << name;
      // Names and sizes run in parallel, so the position of the name gives the index of its size.
      // Sizes are 32-bit values, hence the cast.
      EXPECT_EQ(sizes[found - names.begin()],
                static_cast<uint32_t>(nivora::FileSizeOf(archivetest::PayloadFile(file))));
    }
  }
}

// No LoadItemInfo call comes first: the getters fetch the list themselves. The missing name stays
// empty in this list, and only extraction replaces it with [Content].
TEST(ArchiveFormats, LzmaStreamHasOneNamelessItem) {
  SevenZipArchive archive;
  archive.SetArchivePath(ArchivePath(L"sdk.lzma86"));
  EXPECT_EQ(archive.GetItemCount(), 1u);
  EXPECT_EQ(archive.GetItemNames(), std::vector<std::wstring>{L""});
  EXPECT_EQ(archive.GetItemSizes(),
            std::vector<uint32_t>{static_cast<uint32_t>(
                nivora::FileSizeOf(archivetest::PayloadFile(L"bin\\tool.exe")))});
}

// Both values start as false and 0 and can be set before an archive path is given.
TEST(ArchiveFormats, OptionAndLevelAreKept) {
  SevenZipArchive archive;
  EXPECT_FALSE(archive.GetOption());
  EXPECT_EQ(archive.GetLevel(), 0);
  archive.SetOption(true);
  archive.SetLevel(9);
  EXPECT_TRUE(archive.GetOption());
  EXPECT_EQ(archive.GetLevel(), 9);
}

}  // namespace
}  // namespace SevenZip
