/*
 * Gives each engine test an emptied folder, registry records pointing into it and a probe window,
 * and starts services that read those records and report to that window.
 */
#include "engine_test_fixture.h"

#include "support/test_env.h"

namespace nivora {

void EngineTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterized tests have names such as "Versions/DisplayVersionTest", and "/" cannot be part
  // of a folder name.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  folder_ = testenv::ScratchFolder() + L"\\" + std::wstring(name.begin(), name.end());
  DeletePath(folder_);
  ASSERT_TRUE(CreateFolderTree(folder_));
  records_ = std::make_unique<InstallationRecords>(DataFolder());
  probe_ = std::make_unique<UiWindowProbe>();
  ASSERT_NE(probe_->Handle(), nullptr);
}

void EngineTest::TearDown() {
  probe_.reset();
  records_.reset();
}

std::unique_ptr<InstallService> EngineTest::StartService(InstallMode mode, const void* package,
                                                         uint32_t packageSize) {
  auto service = std::make_unique<InstallService>();
  EXPECT_TRUE(service->Init(probe_->Handle(), mode, package, packageSize));
  return service;
}

}  // namespace nivora
