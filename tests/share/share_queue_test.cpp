#include "share/share_queue.h"

#include <gtest/gtest.h>

#include "common/scratch_folder.h"

namespace selvano {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

ShareRequest Request(const std::string& frame) {
    return {"http://127.0.0.1:1/telemetry", "frame=" + frame,
            "K1ABC|2026-11-14T18:37:02.800Z|" + frame};
}

class ShareQueueTest : public testing::Test {
  protected:
    testing_support::ScratchFolder scratch_;
    std::filesystem::path folder_ = scratch_.Path() / "queue";
};

TEST_F(ShareQueueTest, TheSameFrameIsQueuedOnlyOnceEvenAfterItWasSent) {
    ShareQueue queue(folder_);
    EXPECT_TRUE(*queue.Add(Request("A")));
    EXPECT_FALSE(*queue.Add(Request("A")));
    EXPECT_TRUE(*queue.Add(Request("B")));

    const auto due = queue.Due(Clock::now());
    ASSERT_EQ(due.size(), 2u);
    ASSERT_TRUE(queue.MarkSent(due[0]));
    EXPECT_FALSE(*queue.Add(due[0].request));
    const QueueCounts counts = queue.Counts();
    EXPECT_EQ(counts.waiting, 1u);
    EXPECT_EQ(counts.sent, 1u);
}

// A program closed and started again finds every waiting frame with its attempts.
TEST_F(ShareQueueTest, WaitingFramesAndTheirAttemptsSurviveARestart) {
    const auto now = Clock::now();
    {
        ShareQueue queue(folder_);
        ASSERT_TRUE(queue.Add(Request("A")));
        ASSERT_TRUE(queue.Add(Request("B")));
        QueuedRequest first = queue.Due(now).front();
        first.attempts = 2;
        first.refusals = 1;
        first.next = now + 60s;
        first.lastError = "HTTP 503";
        ASSERT_TRUE(queue.MarkRetry(first));
    }
    ShareQueue restarted(folder_);
    EXPECT_EQ(restarted.Counts().waiting, 2u);
    const auto dueNow = restarted.Due(now);
    ASSERT_EQ(dueNow.size(), 1u);
    const auto dueLater = restarted.Due(now + 61s);
    ASSERT_EQ(dueLater.size(), 2u);
    const auto retried = std::find_if(dueLater.begin(), dueLater.end(),
                                      [](const QueuedRequest& e) { return e.attempts == 2; });
    ASSERT_NE(retried, dueLater.end());
    EXPECT_EQ(retried->refusals, 1);
    EXPECT_EQ(retried->lastError, "HTTP 503");
    EXPECT_EQ(retried->request.body, Request(retried->request.body.substr(6)).body);
}

TEST_F(ShareQueueTest, AFrameGivenUpIsListedWithWhyAndNeverQueuedAgain) {
    ShareQueue queue(folder_);
    ASSERT_TRUE(queue.Add(Request("A")));
    QueuedRequest entry = queue.Due(Clock::now()).front();
    entry.attempts = 3;
    entry.refusals = 3;
    entry.lastError = "HTTP 400";
    ASSERT_TRUE(queue.MarkFailed(entry));

    const auto failed = queue.Failed();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].lastError, "HTTP 400");
    EXPECT_EQ(failed[0].request.identity, Request("A").identity);
    EXPECT_FALSE(*queue.Add(Request("A")));
    EXPECT_TRUE(queue.Due(Clock::now()).empty());
}

TEST_F(ShareQueueTest, AQueueThatCannotBeMadeIsTold) {
    scratch_.Write("queue", "a file where the folder should be");
    ShareQueue queue(folder_);
    const auto added = queue.Add(Request("A"));
    ASSERT_FALSE(added);
    EXPECT_NE(added.error().find(folder_.string()), std::string::npos) << added.error();
}

}  // namespace
}  // namespace selvano
