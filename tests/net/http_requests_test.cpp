// GET, HEAD and POST against the test server on loopback, through the real libcurl.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/http_get_to_memory.h"
#include "net/http_head.h"
#include "net/http_post_json.h"
#include "sample_bytes.h"
#include "server/test_server_client.h"
#include "support/unused_port.h"

namespace {

using nettest::SampleBytes;
using testenv::UnusedLoopbackUrl;
using testserver::FaultUrl;
using testserver::Url;

// libcurl hands a body over in pieces of at most 16 KiB by default, so 300 KiB takes at least 19
// of them, and a piece lost or doubled shows.
const std::string kFile = SampleBytes(300 * 1024);
const char kPage[] = "gone away";

class HttpRequestsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(testserver::PutFile(L"file.bin", kFile)); }
};

std::string Text(const std::vector<char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The body is what the caller's vector must hold afterwards, even when ok is false: an error page
// goes to the error text, while the bytes of a broken transfer stay in the vector.
struct GetCase {
  const char* what;
  std::wstring url;
  bool ok;
  std::string body;
  std::string errorText;
};

TEST_F(HttpRequestsTest, GetAnswersBodyOrErrorText) {
  const GetCase cases[] = {
      {"plain file", Url(L"/file.bin"), true, kFile, ""},
      {"chunked, no length", FaultUrl(L"chunked", L"/file.bin"), true, kFile, ""},
      {"redirect to the file", FaultUrl(L"redirect", L"/file.bin"), true, kFile, ""},
      {"404 with page", FaultUrl(L"status=404,page=gone%20away", L"/file.bin"), false,
       "", std::string("httpcode:404, CURLcode:0,") + kPage},
      {"500 with empty page", FaultUrl(L"status=500,page=", L"/file.bin"), false, "",
       "httpcode:500, CURLcode:0,"},
      // The final response's status counts: the page is no body.
      {"redirect to a 404 page",
       FaultUrl(L"redirect", L"/_fault/status=404,page=gone%20away/x"), false, "",
       std::string("httpcode:404, CURLcode:0,") + kPage},
      {"connection dropped", FaultUrl(L"drop=1000", L"/file.bin"), false, kFile.substr(0, 1000),
       "httpcode:200, CURLcode:18,"},
      {"nobody listening", UnusedLoopbackUrl(L"/file.bin"), false, "", "httpcode:0, CURLcode:7,"},
  };
  for (const GetCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new vector for each case, because the GET appends and would otherwise mix the cases'
    // bytes.
    std::vector<char> body;
    nivora::HttpGetToMemory get(c.url, &body);
    EXPECT_EQ(get.Perform(), c.ok);
    EXPECT_EQ(get.ErrorText(), c.errorText);
    EXPECT_EQ(Text(body), c.body);
  }
}

TEST_F(HttpRequestsTest, GetAppendsToTheCallersBytes) {
  // The three bytes already in the vector stay in front, giving 3 + 307200 bytes afterwards.
  std::vector<char> body = {'a', 'b', 'c'};
  nivora::HttpGetToMemory get(Url(L"/file.bin"), &body);
  ASSERT_TRUE(get.Perform());
  EXPECT_EQ(Text(body), "abc" + kFile);
}

struct HeadCase {
  const char* what;
  std::wstring url;
  // -1 stands for no length known, whether the response lacks it or no response came; 0 is a
  // length the server announced.
  int64_t length;
};

TEST_F(HttpRequestsTest, HeadGivesTheAnnouncedLength) {
  const HeadCase cases[] = {
      {"plain file", Url(L"/file.bin"), static_cast<int64_t>(kFile.size())},
      {"no length announced", FaultUrl(L"chunked", L"/file.bin"), -1},
      {"length 0 announced", FaultUrl(L"head_length=0", L"/file.bin"), 0},
      {"after a redirect", FaultUrl(L"redirect", L"/file.bin"), static_cast<int64_t>(kFile.size())},
      // The status is not examined: an error page's length counts.
      {"404 page", FaultUrl(L"status=404,page=0123456789", L"/file.bin"), 10},
      {"nobody listening", UnusedLoopbackUrl(L"/file.bin"), -1},
  };
  for (const HeadCase& c : cases) {
    SCOPED_TRACE(c.what);
    nivora::HttpHead head(c.url);
    EXPECT_EQ(head.GetContentLength(), c.length);
  }
}

TEST_F(HttpRequestsTest, PostSendsTheJsonBody) {
  // The two Chinese characters take six bytes in UTF-8, so the text has 37 characters but 41
  // bytes, and Content-Length must be 41.
  const std::string json = u8"{\n   \"name\" : \"安装\",\n   \"count\" : 3\n}\n";
  nivora::HttpPostJson post(Url(L"/statistical/put/nivoraInstall"), json);
  ASSERT_TRUE(post.Perform());
  auto requests = testserver::RecordedRequestsTo("/statistical/put/nivoraInstall");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, json);
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].Header("Content-Length"), std::to_string(json.size()));
}

// A POST reports success once the request was attempted, so a 500, a dropped connection and an
// unused port give true alike. False is left for a request that could not start, as when libcurl
// refuses the address in the last test here.
TEST_F(HttpRequestsTest, PostReportsSuccessWhateverTheOutcome) {
  const std::wstring urls[] = {
      FaultUrl(L"status=500", L"/statistical/put/nivoraInstall"),
      FaultUrl(L"drop=0", L"/statistical/put/nivoraInstall"),
      UnusedLoopbackUrl(L"/statistical/put/nivoraInstall"),
  };
  for (const std::wstring& url : urls) {
    nivora::HttpPostJson post(url, "{}");
    EXPECT_TRUE(post.Perform());
  }
}

TEST_F(HttpRequestsTest, RequestsGoOutAsHttp11WithoutExtras) {
  std::vector<char> body;
  // The results of the three calls are ignored, since the checks look at what the server recorded.
  // Each request has its own path, so one entry per path is expected.
  nivora::HttpGetToMemory(Url(L"/version/get"), &body).Perform();
  nivora::HttpHead(Url(L"/version/head")).GetContentLength();
  nivora::HttpPostJson(Url(L"/version/post"), "{}").Perform();
  const char* paths[] = {"/version/get", "/version/head", "/version/post"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    auto requests = testserver::RecordedRequestsTo(path);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].version, "HTTP/1.1");
    // libcurl's defaults hold: no agent, no compression, no range.
    EXPECT_EQ(requests[0].Header("User-Agent"), "");
    EXPECT_EQ(requests[0].Header("Accept-Encoding"), "");
    EXPECT_EQ(requests[0].Header("Range"), "");
  }
  // The loop checks what the three requests have in common; this confirms that the length query
  // does not ask for a body.
  EXPECT_EQ(testserver::RecordedRequestsTo("/version/head")[0].method, "HEAD");
}

// An address longer than libcurl takes (8,000,000 bytes) is an option it refuses: the
// request fails at once with libcurl's message instead of going out without an address.
TEST_F(HttpRequestsTest, ARefusedOptionFailsTheRequestWithLibcurlsMessage) {
  const std::wstring url = Url(L"/refused/") + std::wstring(8000001, L'a');
  std::vector<char> body;
  nivora::HttpGetToMemory get(url, &body);
  EXPECT_FALSE(get.Perform());
  // Status 0 shows that no response was received; 43 is libcurl's bad-argument code, followed by
  // libcurl's own description in the place where a page would stand.
  EXPECT_EQ(get.ErrorText(), "httpcode:0, CURLcode:43,A libcurl function was given a bad argument");
  EXPECT_FALSE(nivora::HttpPostJson(url, "{}").Perform());
}

}  // namespace
