// The statistics delivery against the test server: readiness, order, one POST per
// report, failed and stalled servers, a worker that has left. The test's own thread
// plays the installer's UI thread and runs its message loop through the pump.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "build_settings.h"
#include "common/handles.h"
#include "common/text.h"
#include "server/test_server_client.h"
#include "stats/data_delivery.h"
#include "stats/install_report.h"
#include "support/message_pump.h"
#include "support/unused_port.h"

namespace {

using nivora::DataDelivery;
using nivora::ReportRecord;
using testenv::PumpUntil;
using testserver::RecordedRequest;
using testserver::Url;

// The part may stand anywhere in the path, so /failing/ also finds /_fault/status=500/failing/500.
// Tests use path parts of their own to keep other tests' requests out of their counts.
std::vector<RecordedRequest> PostsContaining(const std::string& pathPart) {
  std::vector<RecordedRequest> posts;
  for (RecordedRequest& request : testserver::RecordedRequests()) {
    if (request.method == "POST" && request.path.find(pathPart) != std::string::npos) {
      posts.push_back(std::move(request));
    }
  }
  return posts;
}

std::vector<std::string> PathsOf(const std::vector<RecordedRequest>& requests) {
  std::vector<std::string> paths;
  for (const RecordedRequest& request : requests) paths.push_back(request.path);
  return paths;
}

// Runs the message loop until the server has recorded this many POSTs.
std::vector<RecordedRequest> WaitForPosts(const std::string& pathPart, size_t count) {
  // The condition reads the server's log anew each time it is tried. The pump's result is not
  // looked at, so fewer posts than asked for can come back, or more, and callers check the size
  // themselves.
  PumpUntil([&] { return PostsContaining(pathPart).size() >= count; });
  return PostsContaining(pathPart);
}

// For addresses on the test server without a fault; reports with a fault or to another address
// build their ReportRecord directly.
ReportRecord Report(const std::wstring& path, const std::string& body) {
  return ReportRecord{Url(path), body};
}

class DataDeliveryTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too. Some tests never start the delivery and one has already
  // stopped it, so Stop has to cope with both.
  void TearDown() override { delivery_.Stop(); }
  void StartAndWaitUntilReady() {
    delivery_.Start();
    // A failure here leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(PumpUntil([&] { return delivery_.IsReady(); }));
  }
  DataDelivery delivery_;
};

// Start, Enqueue, SendInstallReport and Stop always return true: their effects are checked.
TEST_F(DataDeliveryTest, StartMakesAHiddenWindowOnThisThreadAndOneWorker) {
  delivery_.Start();
  ASSERT_NE(delivery_.Window(), nullptr);
  wchar_t className[64] = {};
  GetClassNameW(delivery_.Window(), className, 64);
  EXPECT_STREQ(className, L"DataDeliveryMsgWndClass");
  // The window must belong to the thread that called Start, since Windows delivers a window's
  // messages to the thread that created it and this is the thread the tests pump.
  EXPECT_EQ(GetWindowThreadProcessId(delivery_.Window(), nullptr), GetCurrentThreadId());
  EXPECT_FALSE(IsWindowVisible(delivery_.Window()));
  EXPECT_NE(delivery_.WorkerThreadId(), 0u);
  EXPECT_NE(delivery_.WorkerThreadId(), GetCurrentThreadId());
  // Readiness arrives only through this thread's message loop.
  EXPECT_FALSE(delivery_.IsReady());

  // The second Start comes while readiness is still waiting in the message queue. It must keep the
  // same window and worker and must not lose that message, or the final wait would fail.
  const HWND window = delivery_.Window();
  const DWORD worker = delivery_.WorkerThreadId();
  delivery_.Start();
  EXPECT_EQ(delivery_.Window(), window);
  EXPECT_EQ(delivery_.WorkerThreadId(), worker);
  EXPECT_TRUE(PumpUntil([&] { return delivery_.IsReady(); }));
}

// Every top-level window of the class, as a peer looking for a running installer sees them.
std::vector<HWND> TopLevelWindowsOfClass(const wchar_t* className) {
  std::vector<HWND> found;
  for (HWND window = FindWindowExW(nullptr, nullptr, className, nullptr); window != nullptr;
       window = FindWindowExW(nullptr, window, className, nullptr)) {
    found.push_back(window);
  }
  return found;
}

bool Contains(const std::vector<HWND>& windows, HWND window) {
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// The look-up runs on a thread of its own, as another program's would: FindWindowW
// searches the desktop's top-level windows, whoever asks. Wine's also finds message-only
// windows, which Windows' does not: the window's parent shows that it is top-level.
TEST_F(DataDeliveryTest, APeerFindsTheRunningDeliveryByItsWindowClass) {
  ASSERT_TRUE(testserver::SetRules("{\"/found/*\": {\"stall\": 0}}"));
  StartAndWaitUntilReady();
  delivery_.Enqueue(Report(L"/found/1", "{}"));
  ASSERT_EQ(WaitForPosts("/found/", 1).size(), 1u) << "the worker is in its POST";

  std::vector<HWND> seen;
  HWND first = nullptr;
  std::thread peer([&] {
    first = FindWindowW(L"DataDeliveryMsgWndClass", nullptr);
    seen = TopLevelWindowsOfClass(L"DataDeliveryMsgWndClass");
  });
  peer.join();
  EXPECT_NE(first, nullptr);
  EXPECT_TRUE(Contains(seen, delivery_.Window()));
  EXPECT_EQ(GetAncestor(delivery_.Window(), GA_PARENT), GetDesktopWindow());
  EXPECT_FALSE(IsWindowVisible(delivery_.Window()));
}

TEST_F(DataDeliveryTest, ReportsQueuedBeforeReadinessGoFirst) {
  delivery_.Start();
  ASSERT_NE(delivery_.Window(), nullptr);
  // No messages are pumped between Start and the Flush below, so the delivery cannot learn that
  // its worker is ready however fast the worker is. That makes the queue of two certain rather
  // than a matter of timing.
  delivery_.Enqueue(Report(L"/early/1", "{\"n\":1}"));
  delivery_.Enqueue(Report(L"/early/2", "{\"n\":2}"));
  EXPECT_FALSE(delivery_.IsReady());
  EXPECT_EQ(delivery_.Queued().size(), 2u);
  EXPECT_FALSE(delivery_.Flush()) << "nothing goes to a worker that is not ready";

  ASSERT_TRUE(PumpUntil([&] { return delivery_.IsReady(); }));
  // The early reports must have left the queue by the time readiness shows. Otherwise report 3,
  // handed over at once, could overtake reports 1 and 2.
  EXPECT_TRUE(delivery_.Queued().empty());
  delivery_.Enqueue(Report(L"/early/3", "{\"n\":3}"));
  EXPECT_TRUE(delivery_.Queued().empty());

  std::vector<RecordedRequest> posts = WaitForPosts("/early/", 3);
  EXPECT_EQ(PathsOf(posts), (std::vector<std::string>{"/early/1", "/early/2", "/early/3"}));
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].body, "{\"n\":1}");
  EXPECT_EQ(posts[2].body, "{\"n\":3}");
}

// Uses the shared instance instead of the fixture's own, so no TearDown stops it and it is left
// running when the test ends.
TEST(ProcessWideDeliveryTest, TwoReportsInARowAreTwoPostsInOrder) {
  DataDelivery& delivery = DataDelivery::Instance();
  EXPECT_EQ(&delivery, &DataDelivery::Instance());
  delivery.Start();
  ASSERT_TRUE(PumpUntil([&] { return delivery.IsReady(); }));

  // The two install types give different bodies, so reports sent in the wrong order, or one sent
  // twice, would show in the comparison below.
  const std::string first = nivora::BuildInstallReport(1);
  const std::string second = nivora::BuildInstallReport(0);
  delivery.Enqueue(Report(L"/statistical/put/inRow", first));
  delivery.Enqueue(Report(L"/statistical/put/inRow", second));
  EXPECT_TRUE(delivery.Queued().empty()) << "both handed to the ready worker";

  std::vector<RecordedRequest> posts = WaitForPosts("/statistical/put/inRow", 2);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].body, first);
  EXPECT_EQ(posts[1].body, second);
  for (const RecordedRequest& post : posts) {
    EXPECT_EQ(post.Header("Content-Type"), "application/json");
    EXPECT_EQ(post.version, "HTTP/1.1");
  }
}

TEST_F(DataDeliveryTest, SendInstallReportUsesTheBuiltInReportAddress) {
  // Not started: the report waits in the queue, where its address can be seen.
  const std::string body = nivora::BuildInstallReport(0);
  delivery_.SendInstallReport(body);
  ASSERT_EQ(delivery_.Queued().size(), 1u);
  EXPECT_EQ(delivery_.Queued().front().url, nivora::Utf8ToWide(NIVORA_STATS_URL));
  EXPECT_EQ(delivery_.Queued().front().body, body);
  EXPECT_FALSE(delivery_.Flush());
}

TEST_F(DataDeliveryTest, AStalledServerDoesNotHoldTheUiThread) {
  // The rules stay in force after this test, so the pattern covers only its own /stalled/ paths.
  ASSERT_TRUE(testserver::SetRules("{\"/stalled/*\": {\"stall\": 0}}"));
  StartAndWaitUntilReady();
  delivery_.Enqueue(Report(L"/stalled/1", "{}"));
  // The server records a request before answering: from here on the worker hangs in it.
  ASSERT_EQ(WaitForPosts("/stalled/", 1).size(), 1u);

  // Were any of these to wait for the network, the test would never get past them.
  delivery_.SendInstallReport(nivora::BuildInstallReport(0));
  delivery_.Enqueue(Report(L"/stalled/2", "{}"));
  // TearDown calls Stop while the worker is still in the stalled request, so a Stop that waited
  // for the worker would be held up here as well.
  EXPECT_TRUE(delivery_.Queued().empty()) << "both handed to the busy worker";
}

TEST_F(DataDeliveryTest, FailedPostsAreDroppedAndLaterReportsStillGo) {
  StartAndWaitUntilReady();
  // Three ways to fail come before the good report: an address where nothing listens, an error
  // status and a dropped answer. One worker takes them in order, so the arrival of /failing/after
  // means it has got past all three.
  const std::wstring down = testenv::UnusedLoopbackUrl(L"/failing/down");
  delivery_.Enqueue(ReportRecord{down, "{}"});
  delivery_.Enqueue(ReportRecord{testserver::FaultUrl(L"status=500", L"/failing/500"), "{}"});
  delivery_.Enqueue(ReportRecord{testserver::FaultUrl(L"drop=0", L"/failing/dropped"), "{}"});
  delivery_.Enqueue(Report(L"/failing/after", "{\"last\":true}"));

  std::vector<RecordedRequest> posts = WaitForPosts("/failing/after", 1);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].body, "{\"last\":true}");
  // The exact list also rules out a second try, which would add an entry. The first report is
  // absent because it never reached this server, and the other two are recorded with their fault
  // prefix.
  EXPECT_EQ(PathsOf(PostsContaining("/failing/")),
            (std::vector<std::string>{"/_fault/status=500/failing/500",
                                      "/_fault/drop=0/failing/dropped", "/failing/after"}));
}

TEST_F(DataDeliveryTest, AWorkerThatHasLeftLeavesReportsQueued) {
  StartAndWaitUntilReady();
  // The handle is opened while the worker still runs, because a thread id means nothing once its
  // thread has ended and may be given to another. SYNCHRONIZE is the one right that the wait
  // needs.
  nivora::UniqueHandle worker(OpenThread(SYNCHRONIZE, FALSE, delivery_.WorkerThreadId()));
  ASSERT_TRUE(worker);
  delivery_.Stop();
  // Waits up to 60 seconds for the thread to end. Without this the next report could still be
  // handed to a worker on its way out, and the queue would be empty.
  ASSERT_EQ(WaitForSingleObject(worker.Get(), 60 * 1000), WAIT_OBJECT_0);

  delivery_.Enqueue(Report(L"/gone/1", "{}"));
  ASSERT_EQ(delivery_.Queued().size(), 1u);
  EXPECT_EQ(delivery_.Queued().front().url, Url(L"/gone/1"));
}

}  // namespace
