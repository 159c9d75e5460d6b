// Every operation when libcurl cannot create a handle. The failure is real: libcurl's
// own allocator hooks are switched to refuse memory while the operation runs.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/http_download_to_file.h"
#include "net/http_get_to_memory.h"
#include "net/http_head.h"
#include "net/http_post_json.h"
#include "support/test_env.h"
#include "support/unused_port.h"

namespace {

std::atomic<bool> g_refuseMemory{false};

void* Allocate(size_t size) { return g_refuseMemory ? nullptr : std::malloc(size); }
void* AllocateZeroed(size_t count, size_t size) {
  return g_refuseMemory ? nullptr : std::calloc(count, size);
}
void* Reallocate(void* block, size_t size) {
  return g_refuseMemory ? nullptr : std::realloc(block, size);
}
char* Duplicate(const char* text) { return g_refuseMemory ? nullptr : _strdup(text); }
void Release(void* block) { std::free(block); }

class MemoryRefused {
 public:
  MemoryRefused() { g_refuseMemory = true; }
  ~MemoryRefused() { g_refuseMemory = false; }
};

TEST(NoHandleTest, EveryOperationFailsItsOwnWay) {
  const std::wstring url = testenv::UnusedLoopbackUrl(L"/pkg.bin");
  const std::wstring target = testenv::ScratchFolder() + L"\\no_handle\\pkg.bin";
  std::vector<char> body;
  nivora::HttpGetToMemory get(url, &body);
  nivora::HttpHead head(url);
  nivora::HttpPostJson post(url, "{}");
  nivora::HttpDownloadToFile download(nullptr, url, target, L"package");
  {
    MemoryRefused refused;
    EXPECT_FALSE(get.Perform());
    EXPECT_EQ(head.GetContentLength(), 0);
    EXPECT_FALSE(post.Perform());
    EXPECT_EQ(download.Perform(), nivora::kDownloadFailed);
  }
  EXPECT_EQ(get.ErrorText(), "can't create curl");
  EXPECT_EQ(download.ErrorText(), "can't create curl");
  // The handle comes first: no partial file was made.
  EXPECT_EQ(GetFileAttributesW((target + L".temp").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(NoHandleTest, HandlesAreMadeAgainOnceMemoryIsBack) {
  // Nobody listens there: a real transfer that fails, unlike the refused handle above.
  EXPECT_EQ(nivora::HttpHead(testenv::UnusedLoopbackUrl(L"/pkg.bin")).GetContentLength(), -1);
}

}  // namespace

int main(int argc, char** argv) {
  // The hooks must be in place before libcurl initialises, which is before any handle.
  if (curl_global_init_mem(CURL_GLOBAL_DEFAULT, Allocate, Release, Reallocate, Duplicate,
                           AllocateZeroed) != CURLE_OK) {
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
