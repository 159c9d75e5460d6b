// The small file systems that mount_test_drives.sh mounts for the drive tests.
#ifndef NIVORA_TESTS_SYSTEM_TEST_DRIVES_H
#define NIVORA_TESTS_SYSTEM_TEST_DRIVES_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "wine_drives.h"

namespace testdrives {

// Skips the test, with the reason, when the file systems could not be mounted.
class TestDrivesTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Maps the mounted file system (small: 1 MiB, tiny: no room for a file, huge:
  // 8 TiB) to an unused letter with the given drive type; null when that fails.
  std::unique_ptr<ScopedDrive> Map(const char* name, UINT type = DRIVE_FIXED);
  std::string unixDrives_;
};

}  // namespace testdrives

#endif
