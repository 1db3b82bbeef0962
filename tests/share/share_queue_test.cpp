#include "share/share_queue.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <fstream>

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
        return SendOutcome{.status = 200, .transport = {}, .answer = {}};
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
        SendDue(queue, post, now, {Request("A").url});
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

// What a program killed half-way, or a damaged disk, leaves in waiting/.
class ShareQueueRecoveryTest : public ShareQueueTest {
  protected:
    fs::path Waiting(const std::string& name) const { return folder_ / "waiting" / name; }
    void Put(const std::string& name, const std::string& text) const {
        std::ofstream(Waiting(name), std::ios::binary) << text;
    }
    std::string Text(const ShareRequest& request) const {
        return request.url + '\n' + request.body + '\n' + request.identity + '\n' +
               std::to_string(request.received.time_since_epoch().count()) + '\n';
    }
};

// A temporary file is never a request, whole or not: a killed writer's is removed at the
// next start, and the frame it held is queued again as new.
TEST_F(ShareQueueRecoveryTest, TemporaryFilesAreNeverRequestsAndAreTidiedAway) {
    ShareQueue queue(folder_);
    ASSERT_TRUE(queue.Add(Request("A"), kNow));
    const std::string b = RequestKey(Request("B"));
    Put(b + ".tmp123456", Text(Request("B")));
    Put(b + ".tmp654321", "");
    Put(RequestKey(Request("A")) + ".state.tmp42", "1 0 0\n");

    ShareQueue next(folder_);
    next.Recover();
    const auto due = next.Due(kNow);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].request.identity, Request("A").identity);
    EXPECT_TRUE(next.TakeDamaged().empty());
    for (const auto& item : fs::directory_iterator(folder_ / "waiting")) {
        EXPECT_EQ(item.path().filename().string().find(".tmp"), std::string::npos) << item.path();
    }
    EXPECT_EQ(*next.Add(Request("B"), kNow), AddOutcome::Queued);
}

// What cannot be a request is moved aside with its reason, told, and never sent; it no
// longer blocks its frame from being queued.
TEST_F(ShareQueueRecoveryTest, DamagedEntriesAreMovedAsideWithWhy) {
    ShareQueue queue(folder_);
    ASSERT_TRUE(queue.Add(Request("good"), kNow));
    const std::string text = Text(Request("X"));
    const struct {
        const char* what;
        std::string content;  // empty: a folder stands at the key
        const char* why;
    } cases[] = {
        {"cut after its URL", text.substr(0, text.find('\n') + 1), "line(s)"},
        {"cut in its body", text.substr(0, text.find('\n') + 5), "cut short"},
        {"a folder at its key", "", "not a file"},
        {"a time beyond any clock", "http://127.0.0.1:1/t\nframe=1\nid\n99999999999999999999\n",
         "reception time"},
        {"no address", "frame=1\nframe=1\nid\n0\n", "http or https"},
    };
    std::size_t n = 0;
    for (const auto& c : cases) {
        const std::string key = RequestKey(Request(c.what));
        if (std::string(c.why) == "not a file") {
            fs::create_directories(Waiting(key));
        } else {
            Put(key, c.content);
        }
        ++n;
    }
    std::size_t posts = 0;
    const ShareRound round =
        SendDue(queue,
                [&](const ShareRequest&) {
                    ++posts;
                    return SendOutcome{.status = 201, .transport = {}, .answer = {}};
                },
                kNow, {Request("good").url});
    EXPECT_EQ(posts, 1u);
    EXPECT_EQ(round.sent, 1u);
    ASSERT_EQ(round.problems.size(), n);
    for (const auto& c : cases) {
        const std::string key = RequestKey(Request(c.what));
        const bool told =
            std::any_of(round.problems.begin(), round.problems.end(), [&](const std::string& p) {
                return p.find(key) != std::string::npos && p.find(c.why) != std::string::npos &&
                       p.find("moved to") != std::string::npos;
            });
        EXPECT_TRUE(told) << c.what;
        EXPECT_FALSE(fs::exists(Waiting(key))) << c.what;
    }
    std::size_t reasons = 0;
    for (const auto& item : fs::directory_iterator(folder_ / "damaged")) {
        reasons += item.path().extension() == ".why" ? 1 : 0;
    }
    EXPECT_EQ(reasons, n);
    EXPECT_EQ(*queue.Add(Request("cut after its URL"), kNow), AddOutcome::Queued);
}

// A next try far beyond the longest pause comes from a clock set back, or a damaged state:
// the frame is due at once, not after the jump.
TEST_F(ShareQueueRecoveryTest, ANextTryBeyondTheLongestPauseIsDueAtOnce) {
    ShareQueue queue(folder_);
    ASSERT_TRUE(queue.Add(Request("A"), kNow));
    ASSERT_TRUE(queue.Add(Request("B"), kNow));
    QueuedRequest a = queue.Due(kNow).front();
    a.attempts = 1;
    a.next = kNow + days{400};  // written before the clock went back a year
    ASSERT_TRUE(queue.MarkRetry(a));
    Put(RequestKey(Request("B")) + ".state", "1 0 99999999999999999999999\nHTTP 503");
    EXPECT_EQ(queue.Due(kNow).size(), 2u);
    a.next = kNow + 30s;
    ASSERT_TRUE(queue.MarkRetry(a));
    EXPECT_EQ(queue.Due(kNow).size(), 1u);
}

#ifndef _WIN32
// Requests and marks hold the servers' addresses (a password too) and the station's
// position: readable by the user alone. (On Windows the queue is in the user's profile,
// which is the user's alone; files there have no mode of their own.)
TEST_F(ShareQueueRecoveryTest, QueueFilesAreTheUsersAlone) {
    ShareQueue queue(folder_);
    ASSERT_TRUE(queue.Add(Request("A"), kNow));
    QueuedRequest a = queue.Due(kNow).front();
    ASSERT_TRUE(queue.MarkRetry(a));
    for (const fs::path& path : {Waiting(a.key), fs::path(Waiting(a.key).string() + ".state")}) {
        const auto perms = fs::status(path).permissions();
        EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << path;
    }
    const auto folder = fs::status(folder_ / "waiting").permissions();
    EXPECT_EQ(folder & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

// One request, two programs: only one holds it at a time, and once it is sent the other
// finds nothing to send. A claim ends with the program that held it, a kill included.
TEST_F(ShareQueueRecoveryTest, ARequestIsClaimedByOneSenderAndFreedByItsDeath) {
    ShareQueue first(folder_);
    ShareQueue second(folder_);
    ASSERT_TRUE(first.Add(Request("A"), kNow));
    QueuedRequest mine = first.Due(kNow).front();
    QueuedRequest theirs = second.Due(kNow).front();
    {
        const auto claim = first.Claim(mine, kNow);
        ASSERT_TRUE(claim);
        EXPECT_FALSE(second.Claim(theirs, kNow));
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ShareQueue dying(folder_);
        QueuedRequest entry = dying.Due(kNow).front();
        auto claim = dying.Claim(entry, kNow);
        ::kill(::getpid(), claim ? SIGKILL : SIGTERM);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    {
        const auto claim = first.Claim(mine, kNow);
        ASSERT_TRUE(claim);
        ASSERT_TRUE(first.MarkSent(mine));
    }
    EXPECT_FALSE(second.Claim(theirs, kNow));
    // Queued again by a program that looked before it was sent: dropped, not sent.
    std::ofstream(Waiting(mine.key), std::ios::binary) << Text(Request("A"));
    EXPECT_FALSE(second.Claim(theirs, kNow));
    EXPECT_FALSE(fs::exists(Waiting(mine.key)));
}
#endif

}  // namespace
}  // namespace selvano
