// selvano-cli --share as an unattended station runs it: the real program, the user's
// settings in a home folder of the test's own, and a server on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

    CliRun Share(const std::string& log) {
        const std::string input = scratch_.Write("daily.log", log);
        const std::string errors = (scratch_.Path() / "errors.txt").string();
        const std::string command =
            "env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME='" + scratch_.Path().string() +
            "' '" SELVANO_CLI_PATH "' --scan --share '" + input + "' >/dev/null 2>'" + errors + "'";
        CliRun run;
        run.status = WEXITSTATUS(std::system(command.c_str()));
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
    EXPECT_NE(requests[0].body.find("&timestamp=" + yesterday +
                                    "T18%3A37%3A00.000Z&frame="
                                    "53454C3031433938363843303030314532354530303033314"),
              std::string::npos)
        << requests[0].body;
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
    EXPECT_NE(run.errors.find("1 frame was not shared: nothing told when it was received"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
}  // namespace selvano
