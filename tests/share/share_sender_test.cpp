// Sending queued frames to a server on this machine, through the real HTTP client.
#include "share/share_sender.h"

#include <gtest/gtest.h>

#include "common/scratch_folder.h"
#include "local_http_server.h"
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
        return SendDue(
            queue_,
            [](const ShareRequest& request) {
                return PostForm(request.url, request.body, "selvano-test", kQuick);
            },
            now);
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
    EXPECT_EQ(failed[0].lastError, "HTTP 400");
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
        ShareRound round = SendDue(queue, post, now_);
        EXPECT_EQ(round.waiting, 1u);
        ASSERT_EQ(round.problems.size(), 1u);
        EXPECT_NE(round.problems[0].find(server.Url()), std::string::npos);
        EXPECT_TRUE(SendDue(queue, post, now_ + 1s).problems.empty());  // not due yet

        server.AnswerWith(200);
        round = SendDue(queue, post, now_ + PauseAfter(1));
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
    const ShareRound round = SendDue(
        queue_,
        [&](const ShareRequest& request) {
            attemptsOnClosed += request.url == closed ? 1 : 0;
            return PostForm(request.url, request.body, "selvano-test", kQuick);
        },
        now_);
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

}  // namespace
}  // namespace selvano
