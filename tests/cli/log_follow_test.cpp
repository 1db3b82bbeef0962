#include "cli/log_follow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/reference_frame.h"
#include "common/scratch_folder.h"
#include "follow/log_follower.h"
#include "records/csv_writer.h"

namespace selvano::cli {
namespace {

namespace fs = std::filesystem;

const std::string& kFrame = testing_support::kReferenceFrame;

// Runs FollowLog where each wait between polls performs the next step on the file instead
// of sleeping; the last step must make the file vanish, which ends the following.
class FollowLogTest : public testing::Test {
  protected:
    void Write(const std::string& text, std::ios::openmode mode = std::ios::trunc) {
        folder_.Write("live.log", text, mode);
    }

    // The CSV rows written (without header) after each step, and the final error.
    // With a clock, the following scans for frames inside running text.
    std::vector<std::string> Follow(const std::vector<std::function<void()>>& steps,
                                    std::string& error,
                                    const std::function<ReceptionTime()>& scanClock = nullptr) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> sink(std::tmpfile(), &std::fclose);
        OutputBuffer out(sink.get());
        CsvWriter writer;
        LogDecoder decoder(writer, out);
        std::vector<std::string> outputs;
        std::size_t step = 0;
        long seen = 0;
        const auto collect = [&] {
            std::fflush(sink.get());
            const long end = std::ftell(sink.get());
            std::string text(static_cast<std::size_t>(end - seen), '\0');
            std::fseek(sink.get(), seen, SEEK_SET);
            std::fread(text.data(), 1, text.size(), sink.get());
            std::fseek(sink.get(), end, SEEK_SET);
            seen = end;
            outputs.push_back(text);
        };
        const auto nextStep = [&] {
            collect();
            ASSERT_LT(step, steps.size()) << "the following did not stop";
            steps[step++]();
        };
        if (scanClock) {
            FollowLogScanning(path_, decoder, out, nextStep, error, scanClock,
                              [&](const std::string& note) { notes_.push_back(note); });
        } else {
            FollowLog(path_, decoder, out, nextStep, error);
        }
        collect();
        return outputs;
    }

    selvano::testing_support::ScratchFolder folder_;
    const std::string path_ = (folder_.Path() / "live.log").string();
    std::vector<std::string> notes_;  // told while scanning
};

TEST_F(FollowLogTest, DecodesAppendedLinesOnceTheyAreComplete) {
    Write("de SELVANO2\n" + kFrame + "\n" + kFrame.substr(0, 10));
    std::string error;
    const auto outputs =
        Follow({[&] { Write(kFrame.substr(10) + "\r\n", std::ios::app); }, [&] {},  // nothing new
                [&] { fs::remove(path_); }},
               error);
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_EQ(outputs[0].substr(0, path_.size() + 5), path_ + ",2,1,");
    EXPECT_EQ(outputs[0].find('\n'), outputs[0].size() - 1);  // the partial line waits
    EXPECT_EQ(outputs[1].substr(0, path_.size() + 5), path_ + ",3,2,");
    EXPECT_NE(outputs[1].find("," + kFrame + ","), std::string::npos);
    EXPECT_EQ(outputs[2], "");
    EXPECT_EQ(outputs[3], "");
    EXPECT_EQ(error, "No such file or directory");
}

TEST_F(FollowLogTest, ShrunkFileStartsOverWithLineNumbersButFramesGoOn) {
    Write("header line\nanother header\n" + kFrame + "\n");
    std::string error;
    const auto outputs = Follow({[&] { Write(kFrame + "\n"); }, [&] { fs::remove(path_); }}, error);
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_EQ(outputs[0].substr(0, path_.size() + 5), path_ + ",3,1,");
    EXPECT_EQ(outputs[1].substr(0, path_.size() + 5), path_ + ",1,2,");
}

// The line and received_utc cells of each row of outputs.
std::vector<std::string> LinesAndTimes(const std::vector<std::string>& outputs) {
    std::vector<std::string> found;
    for (const std::string& output : outputs) {
        std::istringstream rows(output);
        for (std::string row; std::getline(rows, row);) {
            std::istringstream cells(row);
            std::vector<std::string> cell(17);
            for (std::string& text : cell) {
                std::getline(cells, text, ',');
            }
            found.push_back(cell[1] + " " + cell[15]);
        }
        found.push_back("|");  // the end of a look
    }
    return found;
}

TEST_F(FollowLogTest, ScanningDatesLinesByTheirStampOrByWhenTheyWereSeen) {
    Write(kFrame + "\n");  // in the file before: when it came is not known
    int looks = 0;
    const auto clock = [&] { return ReceptionTime(std::chrono::seconds(++looks)); };
    std::string error;
    const auto outputs = Follow(
        {[&] { Write("hk " + kFrame + "\n", std::ios::app); },
         [&] { Write(kFrame.substr(0, 10), std::ios::app); },
         [&] { Write(kFrame.substr(10) + "\n", std::ios::app); },  // the line is seen now
         [&] { Write("RX (2026-11-14 18:37Z): " + kFrame + " " + kFrame + "\n", std::ios::app); },
         [&] { fs::remove(path_); }},
        error, clock);
    EXPECT_EQ(LinesAndTimes(outputs),
              (std::vector<std::string>{
                  "1 ", "|", "2 1970-01-01T00:00:01.000Z", "|", "|", "3 1970-01-01T00:00:03.000Z",
                  "|", "4 2026-11-14T18:37:00.000Z", "4 2026-11-14T18:37:00.000Z", "|", "|"}));
}

TEST_F(FollowLogTest, ScanningPutsTogetherAFrameWrappedAcrossLinesAndTellsIt) {
    Write("");
    const auto clock = [] { return ReceptionTime(std::chrono::seconds(1)); };
    std::string error;
    const auto outputs =
        Follow({[&] { Write("RX (2026-11-14 18:37Z): hk SEL01CA828D00\n", std::ios::app); },
                [&] { Write("02F7D600022A k\n", std::ios::app); },
                [&] { Write("hk SEL01CA8785 0001E330000305\n", std::ios::app); },
                [&] { fs::remove(path_); }},
               error, clock);
    EXPECT_EQ(LinesAndTimes(outputs),
              (std::vector<std::string>{"|", "|", "1 2026-11-14T18:37:00.000Z", "|",
                                        "3 1970-01-01T00:00:01.000Z", "|", "|"}));
    const std::string note =
        " found broken up (split by spaces or line ends, or with "
        "characters glued on) and put back together";
    EXPECT_EQ(notes_, (std::vector<std::string>{"'" + path_ + "': 1 frame was" + note,
                                                "'" + path_ + "': 2 frames were" + note}));
}

// The frames 1 to count, each with its number as abnormality counter, one line each.
std::string CountedFrames(int first, int count) {
    std::string text;
    for (int n = first; n < first + count; ++n) {
        char counter[3];
        std::snprintf(counter, sizeof counter, "%02X", n);
        text += testing_support::FrameWith(22, counter) + "\n";
    }
    return text;
}

// The number of rows, and the abnormality counter (the second last cell) of each.
std::vector<std::string> Counters(const std::vector<std::string>& outputs) {
    std::vector<std::string> counters;
    for (const std::string& output : outputs) {
        for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos;
             start = end + 1) {
            // The abnormality counter is the 13th column (file, line, frame, raw, then the
            // channels); the test's file name holds no comma.
            std::istringstream row(output.substr(start, end - start));
            std::string cell;
            for (int column = 0; column < 13; ++column) {
                std::getline(row, cell, ',');
            }
            counters.push_back(cell);
        }
    }
    return counters;
}

std::vector<std::string> CounterRange(int first, int count) {
    std::vector<std::string> counters;
    for (int n = first; n < first + count; ++n) {
        counters.push_back(std::to_string(n));
    }
    return counters;
}

// Whichever way a log starts over between two looks, no frame written to it is lost (where
// the log is held between looks: on Windows the lines a log gained just before it went away
// are missed).
TEST_F(FollowLogTest, NoFrameIsLostWhenTheLogStartsOver) {
    constexpr bool kLastLinesKept = LogFollower::kHeldBetweenPolls;
    struct Case {
        const char* what;
        std::function<void()> startOver;
        std::vector<std::string> counters;  // of all rows, in order
    };
    const auto both = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Case> cases{
        {"cut short and written longer", [&] { Write(CountedFrames(101, 60)); },
         both(CounterRange(1, 30), CounterRange(101, 60))},
        {"renamed away after its last lines",
         [&] {
             Write(CountedFrames(31, 30), std::ios::app);
             fs::rename(path_, path_ + ".1");
             Write(CountedFrames(101, 60));
         },
         both(CounterRange(1, kLastLinesKept ? 60 : 30), CounterRange(101, 60))},
        {"deleted after its last lines",
         [&] {
             Write(CountedFrames(31, 30), std::ios::app);
             fs::remove(path_);
         },
         CounterRange(1, kLastLinesKept ? 60 : 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(CountedFrames(1, 30));
        std::string error;
        const auto outputs = Follow({c.startOver, [&] { fs::remove(path_); }}, error);
        EXPECT_EQ(Counters(outputs), c.counters);
        EXPECT_EQ(error, "No such file or directory");
        fs::remove(path_ + ".1");
    }
}

TEST_F(FollowLogTest, AnOutputThatCannotBeWrittenEndsTheFollowing) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> full(std::fopen("/dev/full", "w"),
                                                         &std::fclose);
    ASSERT_NE(full, nullptr);
    OutputBuffer out(full.get());
    CsvWriter writer;
    writer.Begin(out.Text());
    LogDecoder decoder(writer, out);
    Write(kFrame + "\n");
    std::string error;
    int looks = 0;
    FollowLog(
        path_, decoder, out,
        [&] {
            if (++looks == 3) {
                fs::remove(path_);  // ends a following that went on regardless
            }
        },
        error);
    EXPECT_EQ(error, "cannot write the output: No space left on device");
}

}  // namespace
}  // namespace selvano::cli
