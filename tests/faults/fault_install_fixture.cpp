/*
 * Reads folders into maps from relative path to content and uses them to compare an installation
 * with what was packed. A test calls LoadSingle first, which measures the packed content for the
 * manifest's unpacked size and ticks the module. The Expect methods read the disk when called, so
 * they belong after the attempt they judge.
 */
#include "fault_install_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/text.h"
#include "support/test_env.h"

namespace nivora {
namespace {

void CollectFiles(const std::wstring& root, const std::wstring& folder, FileTree& tree) {
  std::vector<std::wstring> folders, files;
  ListFolder(folder, folders, files);
  // Cuts the root and one backslash: below C:\a, C:\a\b\c.txt becomes b\c.txt. The root must
  // therefore not end in a backslash.
  for (const std::wstring& file : files) tree[file.substr(root.size() + 1)] = ReadFileBytes(file);
  for (const std::wstring& sub : folders) CollectFiles(root, sub, tree);
}

}  // namespace

FileTree FilesBelow(const std::wstring& folder) {
  FileTree tree;
  CollectFiles(folder, folder, tree);
  return tree;
}

void FaultInstallTest::LoadSingle(const std::wstring& appPath, const std::string& package) {
  Json::Value component = Component("1", WideToUtf8(appPath), package);
  int64_t unpacked = 0;
  for (const auto& entry : FilesBelow(PackedContent(package))) unpacked += entry.second.size();
  component["unzipSize"] = static_cast<Json::Int64>(unpacked);
  Json::Value manifest(Json::arrayValue);
  manifest.append(component);
  LoadManifest(manifest);
  Select(appPath);
  // Tests work out their cut points from the served file, so the size the service holds has to
  // agree with it.
  ASSERT_EQ(ModuleOf(appPath).downloadSize, FileSizeOf(ServedPackage(package)));
}

std::wstring FaultInstallTest::ServedPackage(const std::string& package) {
  return ServedFile("packages/" + package + ".7z");
}

std::wstring FaultInstallTest::PackedContent(const std::string& package) {
  return FaultFile(Utf8ToWide(package));
}

std::wstring FaultInstallTest::FaultFile(const std::wstring& name) {
  return testenv::ScratchFolder() + L"\\faults\\" + name;
}

std::wstring FaultInstallTest::PartialOf(const std::wstring& appPath) const {
  return ModuleOf(appPath).packageFile + L".temp";
}

void FaultInstallTest::ExpectInstalledAsPacked(const std::string& package,
                                               const std::wstring& component) {
  const FileTree packed = FilesBelow(PackedContent(package) + L"\\" + component);
  // With nothing packed, the first loop would pass without comparing a single file.
  ASSERT_FALSE(packed.empty()) << "make_fault_product.sh has not run";
  const FileTree installed = FilesBelow(service_->GetInstallDir() + L"\\" + component);
  for (const auto& entry : packed) {
    auto found = installed.find(entry.first);
    if (found == installed.end()) {
      ADD_FAILURE() << "not installed: " << WideToUtf8(entry.first);
    } else if (found->second != entry.second) {
      ADD_FAILURE() << "differs from the packed file: " << WideToUtf8(entry.first);
    }
  }
  // The other direction: the loop above cannot see files that are installed but were not packed.
  for (const auto& entry : installed) {
    EXPECT_TRUE(packed.count(entry.first)) << "never packed: " << WideToUtf8(entry.first);
  }
}

void FaultInstallTest::ExpectPartialIsPrefix(const std::wstring& appPath,
                                             const std::string& package, int64_t length) {
  const Bytes partial = ReadFileBytes(PartialOf(appPath));
  ASSERT_EQ(static_cast<int64_t>(partial.size()), length);
  const Bytes whole = ReadFileBytes(ServedPackage(package));
  // std::equal reads as many bytes from whole as partial has, so whole must not be shorter.
  ASSERT_GE(whole.size(), partial.size());
  EXPECT_TRUE(std::equal(partial.begin(), partial.end(), whole.begin()))
      << "the partial download is not the package's beginning";
}

}  // namespace nivora
