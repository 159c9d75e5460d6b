/*
 * Prepares tests that need real small or huge file systems. SetUp checks that they were mounted
 * and stores their Unix base path, which Map then joins with a name to give a drive letter to one
 * of them.
 */
#include "test_drives.h"

#include "common/files.h"
#include "common/text.h"
#include "support/prerequisite.h"
#include "support/test_env.h"

namespace testdrives {

void TestDrivesTest::SetUp() {
  const std::wstring scratch = testenv::Var(L"NIVORA_TEST_SCRATCH");
  ASSERT_FALSE(scratch.empty()) << "run through ctest: the drives are mounted by its PREPARE step";
  const std::wstring drives = testenv::ScratchFolder() + L"\\drives";
  // The file's content is the skip reason; a missing or empty file lets the setup go on.
  nivora::Bytes reason = nivora::ReadFileBytes(drives + L"\\unavailable");
  if (!reason.empty()) {
    SKIP_WITHOUT_PREREQUISITE("test drives unavailable: " << std::string(reason.begin(), reason.end()));
  }
  ASSERT_TRUE(nivora::IsFolder(drives + L"\\huge")) << "the PREPARE step did not run";
  unixDrives_ = nivora::WideToUtf8(scratch) + "/drives/";
}

std::unique_ptr<ScopedDrive> TestDrivesTest::Map(const char* name, UINT type) {
  const wchar_t letter = UnusedDriveLetter();
  if (letter == 0) return nullptr;
  auto drive = std::make_unique<ScopedDrive>(letter, type, unixDrives_ + name);
  // Returning null destroys the ScopedDrive here, which puts the letter back.
  if (!drive->ok()) return nullptr;
  return drive;
}

}  // namespace testdrives
