// selvano-cli --share as an unattended station runs it: the real program, the user's
// settings in a home folder of the test's own, and a server on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/child_process.h"
#include "common/running_text_logs.h"
#include "common/scratch_folder.h"
#include "local_http_server.h"

namespace selvano {
namespace {

namespace fs = std::filesystem;
using testing_support::LocalHttpServer;

struct CliRun {
    int status = -1;
    std::string errors;
};

class CliShareTest : public testing::Test {
  protected:
    void Settings(const std::string& url) {
        fs::create_directories(scratch_.Path() / ".config/selvano/selvano-decoder");
        scratch_.Write(".config/selvano/selvano-decoder/conf.ini",
                       "SHARE=ON\nSHARE_URL=" + url +
                           "\nCALLSIGN=K1ABC\nLATITUDE=41.80N\nLONGITUDE=12.34E\nNORAD_ID=99123\n");
    }

    // The shell command that shares the log at input, its errors written to errors.
    std::string ShareCommand(const std::string& input, const std::string& errors) const {
        return "exec env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME='" + scratch_.Path().string() +
               "' '" SELVANO_CLI_PATH "' --scan --share '" + input + "' >/dev/null 2>'" + errors +
               "'";
    }

    CliRun Share(const std::string& log, const std::string& name = "daily.log") {
        const std::string input = scratch_.Write(name, log);
        const std::string errors = (scratch_.Path() / (name + ".errors")).string();
        CliRun run;
        run.status = WEXITSTATUS(std::system(ShareCommand(input, errors).c_str()));
        std::FILE* file = std::fopen(errors.c_str(), "r");
        char buffer[4096];
        while (file != nullptr && std::fgets(buffer, sizeof buffer, file) != nullptr) {
            run.errors += buffer;
        }
        if (file != nullptr) {
            std::fclose(file);
        }
        return run;
    }

    testing_support::ScratchFolder scratch_;
};

// The five dated frames of yesterday's log reach the server, once, across runs.
TEST_F(CliShareTest, ATimeStampedLogReachesTheServerOnce) {
    LocalHttpServer server;
    Settings(server.Url());
    const std::string yesterday = testing_support::UtcDateDaysAgo(1);
    CliRun run = Share(testing_support::DailyLogOn(yesterday));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("shared 5 frame(s)"), std::string::npos) << run.errors;
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u);
    // Frames go out in the order they were heard; two heard in one stamp's minute in either.
    const std::string first = "&timestamp=" + yesterday +
                              "T18%3A37%3A00.000Z&frame="
                              "53454C3031433938363843303030314532354530303033314";
    EXPECT_TRUE(requests[0].body.find(first) != std::string::npos ||
                requests[1].body.find(first) != std::string::npos)
        << requests[0].body;
    EXPECT_NE(requests[4].body.find("T18%3A40%3A00.000Z"), std::string::npos) << requests[4].body;
    EXPECT_NE(requests[0].body.find("source=K1ABC"), std::string::npos);

    run = Share(testing_support::DailyLogOn(yesterday));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(server.Requests().size(), 5u);
}

// A log of last season is not shared: the queue no longer knows what it sent then. The
// summary says so.
TEST_F(CliShareTest, ALogFromBeforeTheWindowIsNotSharedAndTheSummarySaysSo) {
    LocalHttpServer server;
    Settings(server.Url());
    const CliRun run = Share(testing_support::DailyLogOn(testing_support::UtcDateDaysAgo(60)));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("shared 0 frame(s)"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("5 received more than 30 days ago are not shared"), std::string::npos)
        << run.errors;
    EXPECT_TRUE(server.Requests().empty());
}

// With the server down the frames wait on disk, and the next run sends them.
TEST_F(CliShareTest, AServerOutageLosesNothing) {
    Settings("http://127.0.0.1:1/telemetry");
    const std::string log = testing_support::DailyLogOn(testing_support::UtcDateDaysAgo(1));
    CliRun run = Share(log);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("5 wait"), std::string::npos) << run.errors;

    LocalHttpServer server;
    Settings(server.Url());
    run = Share(log);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(server.Requests().size(), 5u) << run.errors;
}

TEST_F(CliShareTest, SettingsThatCannotShareAreNamed) {
    fs::create_directories(scratch_.Path() / ".config/selvano/selvano-decoder");
    scratch_.Write(".config/selvano/selvano-decoder/conf.ini",
                   "SHARE_URL=ftp://example.org/\nCALLSIGN=K1ABC\n");
    const CliRun run = Share(testing_support::kDailyLog);
    EXPECT_EQ(run.status, 2);
    for (const char* named : {"SHARE=ON", "LATITUDE", "NORAD_ID", "ftp://example.org/"}) {
        EXPECT_NE(run.errors.find(named), std::string::npos) << named << " in " << run.errors;
    }
}

// A frame on a line without a stamp is not shared, and the run says so instead of passing
// over it in silence.
TEST_F(CliShareTest, FramesThatNothingDatesAreToldUnshared) {
    LocalHttpServer server;
    Settings(server.Url());
    const std::string yesterday = testing_support::UtcDateDaysAgo(1);
    const CliRun run = Share("RX (" + yesterday + " 18:37Z): SEL01C9868C0001E25E00031F\n" +
                             "hk SEL01C9878B0001E27C00031F\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("shared 1 frame(s)"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("1 frame(s) without a reception time were not shared"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(server.Requests().size(), 1u);
}

// A log of n frames, each its own, heard on date one second apart.
std::string ManyFrames(std::size_t n, const std::string& date) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string log;
    for (std::size_t i = 0; i < n; ++i) {
        std::string frame = "SEL01C98A880001E2D600031F";
        for (int digit = 0; digit < 8; ++digit) {
            frame[static_cast<std::size_t>(18 - digit)] = kHex[(i >> (4 * digit)) & 0xF];
        }
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "RX (%s %02zu:%02zu:%02zuZ): ", date.c_str(),
                      i / 3600 % 24, i / 60 % 60, i % 60);
        log += stamp + frame + '\n';
    }
    return log;
}

// How many times the server took each frame of the log, by its form's frame field.
std::map<std::string, int> TakenFrames(const LocalHttpServer& server) {
    std::map<std::string, int> taken;
    for (const auto& request : server.Taken()) {
        const auto start = request.body.find("&frame=") + 7;
        ++taken[request.body.substr(start, request.body.find('&', start) - start)];
    }
    return taken;
}

void ExpectEachFrameOnce(const LocalHttpServer& server, std::size_t frames) {
    const auto taken = TakenFrames(server);
    EXPECT_EQ(taken.size(), frames);
    for (const auto& [frame, times] : taken) {
        EXPECT_EQ(times, 1) << frame;
    }
}

// A cron job and a manual run on one queue at once: each frame reaches the server once,
// and both runs end well.
TEST_F(CliShareTest, TwoRunsAtOnceShareEachFrameOnce) {
    LocalHttpServer server;
    server.AnswerWith(201, "");
    server.Delay(std::chrono::milliseconds(3));
    Settings(server.Url());
    const std::string log = ManyFrames(120, testing_support::UtcDateDaysAgo(1));
    CliRun runs[2];
    std::thread other([&] { runs[1] = Share(log, "other.log"); });
    runs[0] = Share(log);
    other.join();
    for (const CliRun& run : runs) {
        EXPECT_EQ(run.status, 0) << run.errors;
    }
    EXPECT_EQ(server.Requests().size(), 120u);
    ExpectEachFrameOnce(server, 120);
}

// kill -9 while frames are being queued, and while they are being sent, then a run to the
// end: each frame reaches the server once, and nothing of the killed runs stays behind.
TEST_F(CliShareTest, KilledRunsAndARerunShareEachFrameOnce) {
    LocalHttpServer server;
    Settings(server.Url());
    constexpr std::size_t kFrames = 1500;
    const std::string log = ManyFrames(kFrames, testing_support::UtcDateDaysAgo(1));
    const std::string input = scratch_.Write("big.log", log);
    const std::string errors = (scratch_.Path() / "killed.errors").string();
    const auto start = [&] {
        return std::make_unique<testing_support::ChildProcess>(
            "/bin/sh", std::vector<std::string>{"-c", ShareCommand(input, errors)});
    };
    // While queueing: the server holds every request, so nothing is taken yet.
    server.Hang();
    for (const int ms : {2, 15, 40, 90, 200}) {
        const auto child = start();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        child->Kill();
        child->WaitForEnd();
    }
    // While sending: killed as its fourth request waits for the answer.
    std::unique_ptr<testing_support::ChildProcess> victim;
    std::mutex victimMutex;
    std::size_t seen = 0;
    server.OnRequest([&](const testing_support::RecordedRequest&) {
        std::lock_guard lock(victimMutex);
        if (++seen != 4) {
            return true;
        }
        victim->Kill();
        victim->WaitForEnd();
        return false;
    });
    server.AnswerWith(201, "");
    {
        std::lock_guard lock(victimMutex);
        victim = start();
    }
    victim->WaitForEnd();
    server.OnRequest({});
    EXPECT_EQ(server.Taken().size(), 3u);

    const CliRun run = Share(log, "big.log");
    EXPECT_EQ(run.status, 0) << run.errors;
    ExpectEachFrameOnce(server, kFrames);
    for (const auto& item : fs::recursive_directory_iterator(scratch_.Path() / ".local/share")) {
        EXPECT_EQ(item.path().filename().string().find(".tmp"), std::string::npos) << item.path();
    }
}

// Frames without a reception time are never shared, and the run says why and what gives
// frames one.
TEST_F(CliShareTest, FramesWithoutATimeAreToldWhy) {
    LocalHttpServer server;
    Settings(server.Url());
    const CliRun run = Share("SEL01C9868C0001E25E00031F\nSEL01C9878B0001E27C00031F\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("none of the 2 frame(s) had a reception time"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("--start-time"), std::string::npos) << run.errors;
    EXPECT_TRUE(server.Requests().empty());
}

// A server taken out of the settings gets nothing more; what waits for it is counted, with
// how to send or drop it.
TEST_F(CliShareTest, FramesForARemovedServerAreHeldAndTold) {
    const std::string gone = "http://op:s3cret@127.0.0.1:1/telemetry";
    Settings(gone);
    const std::string log = testing_support::DailyLogOn(testing_support::UtcDateDaysAgo(1));
    CliRun run = Share(log);
    EXPECT_NE(run.errors.find("5 wait"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("s3cret"), std::string::npos) << run.errors;

    LocalHttpServer server;
    Settings(server.Url());
    run = Share(log);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("shared 5 frame(s)"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("0 wait"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("5 frame(s) are held for http://op@127.0.0.1:1/telemetry"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("to drop them"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("s3cret"), std::string::npos) << run.errors;
}

// Values the telemetry database would refuse are named as such, not as missing.
TEST_F(CliShareTest, SettingsTheDatabaseWouldRefuseAreNamed) {
    fs::create_directories(scratch_.Path() / ".config/selvano/selvano-decoder");
    scratch_.Write(".config/selvano/selvano-decoder/conf.ini",
                   "SHARE=ON\nSHARE_URL=http://127.0.0.1:1/t\nCALLSIGN=" + std::string(46, 'K') +
                       "\nLATITUDE = 41,80\nLONGITUDE=12.34E\nNORAD_ID=99123\n");
    const CliRun run = Share(testing_support::kDailyLog);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("LATITUDE = 41,80 is not a latitude"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("at most 45 characters"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("LONGITUDE (your station's position) is not set"), std::string::npos)
        << run.errors;
}

// Ctrl+C ends a followed, shared log with the summary a one-shot run gives.
TEST_F(CliShareTest, CtrlCEndsAFollowWithItsSummary) {
    LocalHttpServer server;
    server.AnswerWith(201, "");
    Settings(server.Url());
    const std::string input =
        scratch_.Write("live.log", testing_support::DailyLogOn(testing_support::UtcDateDaysAgo(0)));
    const std::string errors = (scratch_.Path() / "live.errors").string();
    const std::string command =
        "env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME='" + scratch_.Path().string() +
        "' '" SELVANO_CLI_PATH "' --scan --share --follow '" + input + "' >/dev/null 2>'" + errors +
        "' & pid=$!; sleep 1.5; kill -INT $pid; wait $pid";
    const int status = WEXITSTATUS(std::system(command.c_str()));
    EXPECT_EQ(status, 130);
    std::ifstream in(errors);
    const std::string told((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(told.find("shared 5 frame(s) with 1 server(s); 0 wait"), std::string::npos) << told;
    EXPECT_EQ(server.Taken().size(), 5u);
}

}  // namespace
}  // namespace selvano
