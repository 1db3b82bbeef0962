#include "share/share_queue.h"

#include <gtest/gtest.h>

#include "common/scratch_folder.h"
#include "share/share_sender.h"

namespace selvano {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;
using Clock = system_clock;

constexpr ReceptionTime kHeard = sys_days{2026y / 11 / 14} + 18h + 37min + 2800ms;
constexpr Clock::time_point kNow = kHeard + 10min;

ShareRequest Request(const std::string& frame, ReceptionTime received = kHeard) {
    return {"http://127.0.0.1:1/telemetry", "frame=" + frame,
            "K1ABC|" + FormatReceptionTime(received) + '|' + frame, received};
}

class ShareQueueTest : public testing::Test {
  protected:
    testing_support::ScratchFolder scratch_;
    std::filesystem::path folder_ = scratch_.Path() / "queue";
};

TEST_F(ShareQueueTest, TheSameFrameIsQueuedOnlyOnceEvenAfterItWasSent) {
    ShareQueue queue(folder_);
    EXPECT_EQ(*queue.Add(Request("A"), kNow), AddOutcome::Queued);
    EXPECT_EQ(*queue.Add(Request("A"), kNow), AddOutcome::Known);
    EXPECT_EQ(*queue.Add(Request("B"), kNow), AddOutcome::Queued);

    const auto due = queue.Due(kNow);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].request.received, kHeard);
    ASSERT_TRUE(queue.MarkSent(due[0]));
    EXPECT_EQ(*queue.Add(due[0].request, kNow), AddOutcome::Known);
    const QueueCounts counts = queue.Counts();
    EXPECT_EQ(counts.waiting, 1u);
    EXPECT_EQ(counts.sent, 1u);
}

// A program closed and started again finds every waiting frame with its attempts.
TEST_F(ShareQueueTest, WaitingFramesAndTheirAttemptsSurviveARestart) {
    const auto now = kNow;
    {
        ShareQueue queue(folder_);
        ASSERT_TRUE(queue.Add(Request("A"), now));
        ASSERT_TRUE(queue.Add(Request("B"), now));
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
    ASSERT_TRUE(queue.Add(Request("A"), kNow));
    QueuedRequest entry = queue.Due(kNow).front();
    entry.attempts = 3;
    entry.refusals = 3;
    entry.lastError = "HTTP 400";
    ASSERT_TRUE(queue.MarkFailed(entry));

    const auto failed = queue.Failed();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].lastError, "HTTP 400");
    EXPECT_EQ(failed[0].request.identity, Request("A").identity);
    EXPECT_EQ(*queue.Add(Request("A"), kNow), AddOutcome::Known);
    EXPECT_TRUE(queue.Due(kNow).empty());
}

TEST_F(ShareQueueTest, AQueueThatCannotBeMadeIsTold) {
    scratch_.Write("queue", "a file where the folder should be");
    ShareQueue queue(folder_);
    const auto added = queue.Add(Request("A"), kNow);
    ASSERT_FALSE(added);
    EXPECT_NE(added.error().find(folder_.string()), std::string::npos) << added.error();
}

// A marker is kept kSentKept after the frame's reception, however long the frame waited
// before it was sent; a frame whose marker is gone is never queued again.
TEST_F(ShareQueueTest, PruningForgetsOnlyFramesReceivedBeforeTheWindow) {
    const Clock::time_point pruneAt = kNow + days{40};
    const struct {
        const char* frame;
        Clock::duration heardBefore;  // pruneAt
        bool kept;
    } cases[] = {
        {"A", 1h, true},
        {"B", kShareWindow, true},
        {"C", kSentKept - 1min, true},
        {"D", kSentKept + 1min, false},
        {"E", days{39}, false},
    };
    const auto request = [&](const auto& c) {
        return Request(c.frame, floor<milliseconds>(pruneAt - c.heardBefore));
    };
    ShareQueue queue(folder_);
    for (const auto& c : cases) {
        const Clock::time_point sentAt = request(c).received + 1min;
        ASSERT_EQ(*queue.Add(request(c), sentAt), AddOutcome::Queued) << c.frame;
        ASSERT_TRUE(queue.MarkSent(queue.Due(sentAt).front()));
    }
    EXPECT_EQ(queue.Counts().sent, 5u);

    ASSERT_TRUE(queue.PruneSent(pruneAt));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(fs::exists(folder_ / "sent" / RequestKey(request(c))), c.kept);
        EXPECT_NE(*queue.Add(request(c), pruneAt), AddOutcome::Queued);
    }
    EXPECT_EQ(queue.Counts().sent, 3u);

    // The count goes on from there, and agrees with a count on disk.
    ASSERT_EQ(*queue.Add(Request("F", floor<milliseconds>(pruneAt)), pruneAt), AddOutcome::Queued);
    ASSERT_TRUE(queue.MarkSent(queue.Due(pruneAt).front()));
    EXPECT_EQ(queue.Counts().sent, 4u);
    EXPECT_EQ(ShareQueue(folder_).Counts().sent, 4u);
}

// A station that opens the same log in a new run day after day sends its frame once: the
// queue remembers it while the log may be opened again, and refuses it after.
TEST_F(ShareQueueTest, ALogOpenedDayAfterDaySendsItsFrameOnce) {
    std::size_t posts = 0;
    const Poster post = [&](const ShareRequest&) {
        ++posts;
        return SendOutcome{.status = 200, .transport = {}};
    };
    for (int day = 0; day <= 40; ++day) {
        SCOPED_TRACE(day);
        const Clock::time_point now = kNow + days{day};
        ShareQueue queue(folder_);
        const auto added = queue.Add(Request("A"), now);
        ASSERT_TRUE(added);
        EXPECT_EQ(*added, day == 0   ? AddOutcome::Queued
                          : day < 30 ? AddOutcome::Known
                                     : AddOutcome::TooOld);
        SendDue(queue, post, now);
    }
    EXPECT_EQ(posts, 1u);
    EXPECT_EQ(ShareQueue(folder_).Counts().sent, 0u);  // forgotten by a round's pruning
}

TEST_F(ShareQueueTest, WaitingAndGivenUpFramesAreNeverPruned) {
    ShareQueue queue(folder_);
    ASSERT_TRUE(queue.Add(Request("A"), kNow));
    ASSERT_TRUE(queue.Add(Request("B"), kNow));
    auto due = queue.Due(kNow);
    ASSERT_EQ(due.size(), 2u);
    due[0].attempts = 1;
    due[0].next = kNow + 1h;
    ASSERT_TRUE(queue.MarkRetry(due[0]));
    due[1].refusals = kTriesOnRefusal;
    ASSERT_TRUE(queue.MarkFailed(due[1]));

    const Clock::time_point yearLater = kNow + days{365};
    ASSERT_TRUE(queue.PruneSent(yearLater));
    const QueueCounts counts = queue.Counts();
    EXPECT_EQ(counts.waiting, 1u);
    EXPECT_EQ(counts.failed, 1u);
    EXPECT_EQ(counts.sent, 0u);
    ASSERT_EQ(queue.Due(yearLater).size(), 1u);
    EXPECT_EQ(queue.Due(yearLater)[0].key, due[0].key);
    EXPECT_EQ(queue.Failed().size(), 1u);
}

// Pruning reads the whole of sent/, so a queue does it once a day however often it is asked.
TEST_F(ShareQueueTest, PruningLooksAtSentFramesOnceADay) {
    ShareQueue queue(folder_);
    ASSERT_TRUE(queue.Add(Request("A"), kNow));
    ASSERT_TRUE(queue.MarkSent(queue.Due(kNow).front()));
    const fs::path marker = folder_ / "sent" / RequestKey(Request("A"));

    const Clock::time_point lastDayKept = kHeard + kSentKept - 1h;
    ASSERT_TRUE(queue.PruneSent(lastDayKept));
    ASSERT_TRUE(queue.PruneSent(lastDayKept + 2h));  // past keeping, but pruned today
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_EQ(queue.Counts().sent, 1u);

    ASSERT_TRUE(queue.PruneSent(lastDayKept + kPruneEvery));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(queue.Counts().sent, 0u);
}

}  // namespace
}  // namespace selvano
