// Disk faults through whole install attempts on a small drive: a 1 MiB tmpfs that
// make_fault_product.sh maps as a Wine drive letter holds the install folder, and for
// the download case also the user's temporary folder (where packages are downloaded),
// as the system drive does on a machine with one small drive.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "engine/service_messages.h"
#include "fault_install_fixture.h"
#include "support/scoped_variable.h"
#include "support/prerequisite.h"
#include "support/test_env.h"
#include "system/disk_space.h"
#include "system/folder_checks.h"
#include "system/size_text.h"

namespace nivora {
namespace {

const char kSmall[] = "small";
const wchar_t kSmallName[] = L"Small";
const char kSmallPath[] = "packages/small.7z";

// "R:" as make_fault_product.sh wrote it, or "unavailable: why".
std::string SmallDriveMarker() {
  const Bytes bytes = ReadFileBytes(testenv::ScratchFolder() + L"\\small_disk.txt");
  std::string marker(bytes.begin(), bytes.end());
  marker.erase(marker.find_last_not_of("\r\n") + 1);
  return marker;
}

class DiskFaultTest : public FaultInstallTest {
 protected:
  void SetUp() override {
    FaultInstallTest::SetUp();
    if (HasFatalFailure()) return;
    const std::string marker = SmallDriveMarker();
    if (marker.size() != 2 || marker[1] != ':') SKIP_WITHOUT_PREREQUISITE("no small drive: " << marker);
    drive_ = Utf8ToWide(marker);
  }
  void TearDown() override {
    tmp_.reset();
    temp_.reset();
    if (!drive_.empty()) {
      for (const wchar_t* name : {L"\\filler.bin", L"\\Temp", L"\\Nivora"}) DeletePath(drive_ + name);
    }
    FaultInstallTest::TearDown();
  }

  // The user's temporary folder on the small drive from now on.
  void DownloadToSmallDrive() {
    const std::wstring temp = drive_ + L"\\Temp";
    ASSERT_TRUE(CreateFolderTree(temp) || IsFolder(temp));
    tmp_ = std::make_unique<testenv::ScopedVariable>(L"TMP", temp);
    temp_ = std::make_unique<testenv::ScopedVariable>(L"TEMP", temp);
  }
  std::wstring InstallFolder() const { return drive_ + L"\\Nivora"; }

  int64_t FreeBytes() const {
    int64_t freeBytes = -1, totalBytes = -1;
    EXPECT_TRUE(GetDiskFreeBytes(drive_ + L"\\", freeBytes, totalBytes));
    return freeBytes;
  }
  // Another program's file takes all but about `left` bytes of the drive.
  void FillLeaving(int64_t left) {
    const int64_t size = FreeBytes() - left;
    ASSERT_GT(size, 0);
    ASSERT_TRUE(WriteFileBytes(Filler(), Bytes(static_cast<size_t>(size), 0x46)));
  }
  std::wstring Filler() const { return drive_ + L"\\filler.bin"; }

  std::wstring drive_;
  std::unique_ptr<testenv::ScopedVariable> tmp_, temp_;
};

TEST_F(DiskFaultTest, SmallDriveIsRefusedAndRunningOutOfSpaceMidDownloadIsRetried) {
  DownloadToSmallDrive();
  LoadSingle(kSmallName, kSmall);
  ASSERT_EQ(ModuleOf(kSmallName).packageFile.compare(0, 2, drive_), 0)
      << "the package is not downloaded to the small drive";
  const std::wstring folder = InstallFolder();
  service_->SetInstallDir(folder);
  const int64_t required = service_->GetRequiredSpace();
  const int64_t package = FileSizeOf(ServedPackage(kSmall));

  // The folder check refuses the drive while it lacks the unpacked size...
  FillLeaving(required / 2);
  EXPECT_EQ(CheckInstallPath(folder, required), kPathNoSpace);
  EXPECT_EQ(PathErrorText(kPathNoSpace, required),
            L"空间不足，至少需要" + FormatSize(required) + L"！");
  // ...and takes it once there is room.
  ASSERT_TRUE(DeleteFileW(Filler().c_str()));
  EXPECT_EQ(CheckInstallPath(folder, required), kPathOk);

  // Then the drive fills up while the package is coming.
  FillLeaving(package / 2);
  Attempt full = RunAttempt();
  ASSERT_EQ(full.end, Attempt::End::DownloadFailed);
  EXPECT_EQ(full.failedName, kSmallName);
  EXPECT_TRUE(full.Of(WM_UI_EXTRACT_PROGRESS).empty());
  const int64_t kept = FileSizeOf(PartialOf(kSmallName));
  EXPECT_GT(kept, 0) << "nothing of the download was kept";
  EXPECT_LT(kept, package);
  ExpectPartialIsPrefix(kSmallName, kSmall, kept);
  EXPECT_EQ(FileSizeOf(ModuleOf(kSmallName).packageFile), 0);

  // Space comes back; the wizard's retry resumes and completes.
  ASSERT_TRUE(DeleteFileW(Filler().c_str()));
  Attempt retry = RunAttempt();
  ASSERT_EQ(retry.end, Attempt::End::Finished);
  EXPECT_EQ(retry.RangeOf(kSmallPath), "bytes=" + std::to_string(kept) + "-");
  EXPECT_EQ(ReadFileBytes(ModuleOf(kSmallName).packageFile), ReadFileBytes(ServedPackage(kSmall)));
  ExpectInstalledAsPacked(kSmall, kSmallName);
}

TEST_F(DiskFaultTest, RunningOutOfSpaceWhileUnpackingFailsTheAttemptAndTheRetryCompletes) {
  LoadSingle(kSmallName, kSmall);
  service_->SetInstallDir(InstallFolder());
  FillLeaving(service_->GetRequiredSpace() / 2);

  // Half of what unpacking needs: the extraction fails, and says so.
  Attempt full = RunAttempt();
  ASSERT_EQ(full.end, Attempt::End::ExtractFailed);
  EXPECT_EQ(full.failedName, kSmallName);
  EXPECT_EQ(full.Gets(), (std::vector<std::string>{kSmallPath}));

  // A full drive passes: the package is kept, and once space comes back the retry
  // unpacks it without fetching it again.
  EXPECT_EQ(FileSizeOf(ModuleOf(kSmallName).packageFile), FileSizeOf(ServedPackage(kSmall)));
  ASSERT_TRUE(DeleteFileW(Filler().c_str()));
  Attempt retry = RunAttempt();
  ASSERT_EQ(retry.end, Attempt::End::Finished);
  EXPECT_TRUE(retry.Gets().empty());
  ExpectInstalledAsPacked(kSmall, kSmallName);
}

// Files the install writes whole (the extra file, the component configuration file) must
// not pass for written when a full drive cut them short.
TEST_F(DiskFaultTest, AFileCutShortByAFullDriveIsNotReportedAsWritten) {
  const std::wstring cut = drive_ + L"\\Nivora\\cut.bin";
  const Bytes bytes(256 * 1024, 0x5A);
  FillLeaving(16 * 1024);
  EXPECT_FALSE(WriteFileBytes(cut, bytes));
  EXPECT_LT(FileSizeOf(cut), static_cast<int64_t>(bytes.size()));

  ASSERT_TRUE(DeleteFileW(Filler().c_str()));
  EXPECT_TRUE(WriteFileBytes(cut, bytes));
  EXPECT_EQ(ReadFileBytes(cut), bytes);
}

}  // namespace
}  // namespace nivora
