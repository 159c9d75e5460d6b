// The component configuration file in the data folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/data_folder.h"
#include "common/files.h"
#include "engine/component_config_file.h"
#include "engine_test_fixture.h"

namespace nivora {
namespace {

using ComponentConfigFileTest = EngineTest;

TEST_F(ComponentConfigFileTest, ReplacesTheFileByteForByteAndCreatesData) {
  // The code under test finds the data folder by itself, so this first makes sure that it is the
  // test's own before any file in it is compared.
  ASSERT_EQ(GetDataFolder(), DataFolder());
  std::wstring file = DataFolder() + L"\\widgets_config.nivo";
  EXPECT_EQ(ComponentConfigFilePath(), file);
  // The old file is far longer than the manifest, so a write that did not cut it off would leave
  // some of the 5000 bytes behind the new text.
  ASSERT_TRUE(WriteFileBytes(file, BytesOf(std::string(5000, 'o'))));

  // The server's formatting, CRLF, UTF-8 text and a NUL stay exactly as they are.
  std::string manifest = "[\r\n {\"id\": 1, \"name\": \"\xE6\xA1\x8C\xE9\x9D\xA2\"},\n\t{}\r\n]";
  // Added by push_back because a NUL inside the literal would end the conversion to std::string.
  // The "tail" behind it shows that writing goes by length.
  manifest.push_back('\0');
  manifest += "tail";
  ASSERT_TRUE(WriteComponentConfigFile(BytesOf(manifest)));
  EXPECT_EQ(ReadFileBytes(file), BytesOf(manifest));
  EXPECT_TRUE(IsFolder(DataFolder() + L"\\Data"));
  std::vector<std::wstring> folders, files;
  ASSERT_TRUE(ListFolder(DataFolder() + L"\\Data", folders, files));
  EXPECT_TRUE(folders.empty());
  EXPECT_TRUE(files.empty());
}

TEST_F(ComponentConfigFileTest, CreatesAMissingDataFolderWithItsParents) {
  std::wstring nested = Path(L"nested\\deeper\\NivoraAppData");
  records_->SetProductValue(L"NivoraAppData", nested);
  // The folder path is cached, so the new registry value counts only once the cache is dropped.
  ResetDataFolderCacheForTesting();
  ASSERT_FALSE(IsFolder(nested));

  ASSERT_TRUE(WriteComponentConfigFile(BytesOf("[]")));
  EXPECT_EQ(ReadFileBytes(nested + L"\\widgets_config.nivo"), BytesOf("[]"));
  EXPECT_TRUE(IsFolder(nested + L"\\Data"));
}

TEST_F(ComponentConfigFileTest, AnEmptyManifestLeavesAnEmptyFileAndAFolderInTheWayFails) {
  ASSERT_TRUE(WriteComponentConfigFile(BytesOf("{\"x\":1}")));
  // An empty manifest is a success and cuts the 7 bytes written before down to 0.
  ASSERT_TRUE(WriteComponentConfigFile(Bytes()));
  EXPECT_EQ(FileSizeOf(DataFolder() + L"\\widgets_config.nivo"), 0);

  ASSERT_TRUE(DeletePath(DataFolder() + L"\\widgets_config.nivo"));
  ASSERT_TRUE(CreateFolderTree(DataFolder() + L"\\widgets_config.nivo"));
  EXPECT_FALSE(WriteComponentConfigFile(BytesOf("[]")));
  // Data was made by the successful writes above; the failed one must not take it away.
  EXPECT_TRUE(IsFolder(DataFolder() + L"\\Data"));
}

}  // namespace
}  // namespace nivora
