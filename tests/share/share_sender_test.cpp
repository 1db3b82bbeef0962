// Sending queued frames to a server on this machine, through the real HTTP client.
#include "share/share_sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/file_size_limit.h"
#include "common/scratch_folder.h"
#include "local_http_server.h"
#include "share/frame_sharer.h"
#include "share/http_post.h"
#include "share/share_requests.h"
#include "share/sids_form.h"

namespace selvano {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using testing_support::LocalHttpServer;

constexpr PostLimits kQuick{.connect = 2s, .whole = 500ms};
constexpr ReceptionTime kHeard = sys_days{2026y / 11 / 14} + 18h + 37min + 2800ms;

class ShareSenderTest : public testing::Test {
  protected:
    void QueueFrame(const std::string& line, const std::string& url) {
        const Station station{
            .callSign = "K1ABC", .latitude = 41.8, .longitude = -12.34, .noradId = 99123};
        const ReceivedFrame frame{line, kHeard};
        ASSERT_EQ(
            *queue_.Add(
                {url, SidsFormBody(frame, station, "1.0"),
                 station.callSign + '|' + FormatReceptionTime(frame.time) + '|' + line, frame.time},
                now_),
            AddOutcome::Queued);
    }

    ShareRound Round(system_clock::time_point now) {
        return SendDue(queue_,
                       [](const ShareRequest& request) {
                           return PostForm(request.url, request.body, "selvano-test", kQuick);
                       },
                       now, {server_.Url()});
    }

    testing_support::ScratchFolder scratch_;
    ShareQueue queue_{scratch_.Path() / "queue"};
    LocalHttpServer server_;
    system_clock::time_point now_ = kHeard + 1min;
};

TEST_F(ShareSenderTest, AFrameReachesTheServerAsAFormPost) {
    QueueFrame("SEL01CA87850001E330000305", server_.Url());
    const ShareRound round = Round(now_);
    EXPECT_EQ(round.sent, 1u);

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/telemetry");
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body,
              "noradID=99123&source=K1ABC&timestamp=2026-11-14T18%3A37%3A02.800Z"
              "&frame=53454C30314341383738353030303145333330303030333035"
              "&locator=longLat&longitude=12.34W&latitude=41.80N&version=1.0");
    EXPECT_EQ(queue_.Counts().sent, 1u);
    EXPECT_EQ(Round(now_ + 24h).sent, 0u);  // never sent twice
    EXPECT_EQ(server_.Requests().size(), 1u);
}

// A server that refuses a frame gets it kTriesOnRefusal times, and then never again; the
// operator can read why it was given up.
TEST_F(ShareSenderTest, ARefusedFrameIsGivenUpAfterItsTries) {
    server_.AnswerWith(400);
    QueueFrame("SEL01CA87850001E330000305", server_.Url());
    auto when = now_;
    for (int attempt = 1; attempt <= kTriesOnRefusal; ++attempt) {
        const ShareRound round = Round(when);
        EXPECT_EQ(round.failed, attempt == kTriesOnRefusal ? 1u : 0u);
        when += PauseAfter(attempt);
    }
    EXPECT_EQ(Round(when + 24h).sent + Round(when + 48h).waiting, 0u);
    EXPECT_EQ(server_.Requests().size(), static_cast<std::size_t>(kTriesOnRefusal));
    const auto failed = queue_.Failed();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].lastError, "HTTP 400: ok");
}

// Whatever goes wrong on the way, the frame waits and reaches the server once it is back.
TEST_F(ShareSenderTest, AnOutageLosesNothing) {
    const struct {
        const char* what;
        std::function<void(LocalHttpServer&)> fail;
    } cases[] = {
        {"server error", [](LocalHttpServer& s) { s.AnswerWith(503); }},
        {"no answer", [](LocalHttpServer& s) { s.Hang(); }},
        {"connection dropped", [](LocalHttpServer& s) { s.Drop(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LocalHttpServer server;
        ShareQueue queue(scratch_.Path() / c.what);
        const ShareRequest request{server.Url(), "frame=1", c.what, kHeard};
        ASSERT_EQ(*queue.Add(request, now_), AddOutcome::Queued);
        const auto post = [](const ShareRequest& r) {
            return PostForm(r.url, r.body, "selvano-test", kQuick);
        };
        c.fail(server);
        ShareRound round = SendDue(queue, post, now_, {server.Url()});
        EXPECT_EQ(round.waiting, 1u);
        ASSERT_EQ(round.problems.size(), 1u);
        EXPECT_NE(round.problems[0].find(server.Url()), std::string::npos);
        EXPECT_TRUE(
            SendDue(queue, post, now_ + 1s, {server.Url()}).problems.empty());  // not due yet

        server.AnswerWith(200);
        round = SendDue(queue, post, now_ + PauseAfter(1), {server.Url()});
        EXPECT_EQ(round.sent, 1u);
        EXPECT_EQ(queue.Counts().waiting, 0u);
    }
}

// A server that is down costs one attempt per round, however many frames wait for it; the
// other servers still get theirs.
TEST_F(ShareSenderTest, AServerThatIsNotThereIsTriedOncePerRound) {
    const std::string closed = "http://127.0.0.1:1/telemetry";  // nothing listens on port 1
    for (const char* line :
         {"SEL01CA87850001E330000305", "SEL01CA87860001E312000305", "SEL01CA89840001E34E00031B"}) {
        QueueFrame(line, closed);
        QueueFrame(line, server_.Url());
    }
    std::size_t attemptsOnClosed = 0;
    const ShareRound round =
        SendDue(queue_,
                [&](const ShareRequest& request) {
                    attemptsOnClosed += request.url == closed ? 1 : 0;
                    return PostForm(request.url, request.body, "selvano-test", kQuick);
                },
                now_, {closed, server_.Url()});
    EXPECT_EQ(attemptsOnClosed, 1u);
    EXPECT_EQ(round.sent, 3u);
    EXPECT_EQ(round.waiting, 3u);
    EXPECT_EQ(queue_.Counts().waiting, 3u);
    EXPECT_EQ(server_.Requests().size(), 3u);
}

TEST(HttpPost, OnlyHttpAndHttpsAddressesAreUsed) {
    const std::pair<const char*, bool> cases[] = {
        {"http://db.example.org/api/telemetry/", true},
        {"HTTPS://db.example.org", true},
        {"ftp://db.example.org/", false},
        {"file:///etc/passwd", false},
        {"http://", false},
        {"http:///x", false},
        {"db.example.org", false},
        {"http://a b", false},
    };
    for (const auto& [url, shareable] : cases) {
        EXPECT_EQ(IsShareableUrl(url), shareable) << url;
    }
    const SendOutcome refused = PostForm("file:///etc/passwd", "", "selvano-test");
    EXPECT_EQ(refused.status, 0);
    EXPECT_NE(refused.transport.find("not an http or https address"), std::string::npos);
}

// What the server's answer means for the frame: a frame is taken once the status line says
// so, whatever follows; a redirection that cannot be followed is a refusal, never a reason
// to try for ever; a refusal keeps the server's words.
TEST(HttpPost, TheAnswerDecidesTheFrame) {
    LocalHttpServer server;
    const std::string good =
        "noradID=99123&source=K1ABC&timestamp=2026-11-14T18%3A37%3A02.800Z&frame=5345"
        "&locator=longLat&longitude=12.34W&latitude=41.80N&version=1.0";
    const struct {
        const char* what;
        std::function<void(LocalHttpServer&)> mode;
        std::string body;
        int status;
        NextStep step;  // after the third refusal
        const char* told;
    } cases[] = {
        {"taken by the database", [](LocalHttpServer& s) { s.AsDatabase(); }, good, 201,
         NextStep::Done, ""},
        {"an odd frame refused", [](LocalHttpServer& s) { s.AsDatabase(); },
         good.substr(0, good.find("&frame=") + 10) + good.substr(good.find("&locator")), 400,
         NextStep::GiveUp, "frame: not hexadecimal pairs"},
        {"a station name too long", [](LocalHttpServer& s) { s.AsDatabase(); },
         "source=" + std::string(46, 'K') + good.substr(good.find("&timestamp")) + "&noradID=1",
         400, NextStep::GiveUp, "no more than 45 characters"},
        {"taken, the answer cut short", [](LocalHttpServer& s) { s.CutBody(); }, good, 201,
         NextStep::Done, ""},
        {"taken, the answer endless", [](LocalHttpServer& s) { s.EndlessBody(); }, good, 201,
         NextStep::Done, ""},
        {"redirected to a file", [](LocalHttpServer& s) { s.RedirectTo("file:///etc/passwd"); },
         good, 302, NextStep::GiveUp, "redirection could not be followed"},
        {"redirected to gopher", [](LocalHttpServer& s) { s.RedirectTo("gopher://127.0.0.1/"); },
         good, 302, NextStep::GiveUp, "redirection could not be followed"},
        {"redirected in a loop", [](LocalHttpServer& s) { s.RedirectTo(s.Url(), 307); }, good, 307,
         NextStep::GiveUp, "redirection could not be followed"},
        {"unavailable", [](LocalHttpServer& s) { s.AnswerWith(503, "busy"); }, good, 503,
         NextStep::RetryLater, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.mode(server);
        const auto started = steady_clock::now();
        const SendOutcome outcome = PostForm(server.Url(), c.body, "selvano-test", kQuick);
        EXPECT_LT(steady_clock::now() - started, kQuick.whole);
        EXPECT_EQ(outcome.status, c.status) << OutcomeText(outcome);
        EXPECT_EQ(StepAfter(outcome, kTriesOnRefusal), c.step) << OutcomeText(outcome);
        EXPECT_NE(OutcomeText(outcome).find(c.told), std::string::npos) << OutcomeText(outcome);
    }
}

// A frame sent over TLS never goes on in the clear.
TEST(HttpPost, AnHttpsServerIsNeverLeftForPlainHttp) {
    EXPECT_STREQ(RedirectProtocols("https://db.example.org/api/telemetry/"), "https");
    EXPECT_STREQ(RedirectProtocols("HTTPS://db.example.org/"), "https");
    EXPECT_STREQ(RedirectProtocols("http://db.example.org/"), "http,https");
}

// A frame the server took is never sent again, even when the mark that says so cannot be
// written; the round says so.
TEST_F(ShareSenderTest, AFrameTakenButNotMarkedIsNotSentAgain) {
    server_.AnswerWith(201, "");
    QueueFrame("SEL01CA87850001E330000305", server_.Url());
    QueueFrame("SEL01CA87860001E312000305", server_.Url());
    const auto sent = scratch_.Path() / "queue" / "sent";
    std::filesystem::remove_all(sent);
    scratch_.Write("queue/sent", "a file where the folder should be");
    ShareRound round = Round(now_);
    EXPECT_EQ(round.sent, 0u);
    EXPECT_EQ(round.unmarked, 2u);
    EXPECT_EQ(std::count_if(round.problems.begin(), round.problems.end(),
                            [](const std::string& problem) {
                                return problem.find("could not be marked") != std::string::npos;
                            }),
              2);
    round = Round(now_ + 24h);
    EXPECT_EQ(round.sent + round.unmarked, 0u);
    EXPECT_EQ(server_.Requests().size(), 2u);
}

// Frames for a server the settings no longer name wait, counted, and are not sent.
TEST_F(ShareSenderTest, FramesForAServerNoLongerNamedAreHeld) {
    LocalHttpServer removed;
    QueueFrame("SEL01CA87850001E330000305", removed.Url());
    QueueFrame("SEL01CA87850001E330000305", server_.Url());
    const ShareRound round = Round(now_);
    EXPECT_EQ(round.sent, 1u);
    ASSERT_EQ(round.held.size(), 1u);
    EXPECT_EQ(round.held.at(removed.Url()), 1u);
    EXPECT_TRUE(removed.Requests().empty());
    EXPECT_EQ(queue_.Counts().waiting, 1u);
}

// A password in a server's address is never shown.
TEST_F(ShareSenderTest, APasswordInTheAddressIsNeverShown) {
    const std::string withPassword = "http://op:s3cret@127.0.0.1:1/telemetry";
    QueueFrame("SEL01CA87850001E330000305", withPassword);
    const ShareRound round =
        SendDue(queue_,
                [](const ShareRequest& request) {
                    return PostForm(request.url, request.body, "selvano-test", kQuick);
                },
                now_, {withPassword});
    ASSERT_EQ(round.problems.size(), 1u);
    EXPECT_EQ(round.problems[0].find("s3cret"), std::string::npos) << round.problems[0];
    EXPECT_NE(round.problems[0].find("http://op@127.0.0.1:1/telemetry"), std::string::npos)
        << round.problems[0];
    const std::pair<const char*, const char*> cases[] = {
        {"https://op:pw@db.example.org/x?a=b@c", "https://op@db.example.org/x?a=b@c"},
        {"https://op@db.example.org/", "https://op@db.example.org/"},
        {"https://db.example.org/a:b@c", "https://db.example.org/a:b@c"},
        {"http://a:b:c@h", "http://a@h"},
    };
    for (const auto& [url, shown] : cases) {
        EXPECT_EQ(WithoutPassword(url), shown);
    }
}

// On a full disk the frames that could not be queued are counted and told, not lost in
// silence.
TEST(FrameSharer, FramesThatCouldNotBeQueuedAreCounted) {
    testing_support::ScratchFolder scratch;
    ShareSettings settings;
    settings.on = true;
    settings.urls = {"http://127.0.0.1:1/telemetry"};
    settings.callSign = "K1ABC";
    settings.latitude = 41.8;
    settings.longitude = 12.34;
    settings.noradId = 99123;
    FrameSharer sharer(settings, scratch.Path() / "queue", "1.0", "selvano-test");
    const auto heard = floor<milliseconds>(system_clock::now()) - 1h;
    const std::vector<ReceivedFrame> frames = {{"SEL01CA87850001E330000305", heard},
                                               {"SEL01CA87860001E312000305", heard}};
    {
        const testing_support::FileSizeLimit fullDisk(64);
        EXPECT_FALSE(sharer.Queue(frames));
    }
    EXPECT_EQ(sharer.Progress().notQueued, 2u);
    EXPECT_TRUE(sharer.Faulty());
    EXPECT_NE(sharer.Summary().find("2 could not be queued"), std::string::npos)
        << sharer.Summary();
    EXPECT_EQ(ShareQueue(scratch.Path() / "queue").Counts().waiting, 0u);
}

}  // namespace
}  // namespace selvano
