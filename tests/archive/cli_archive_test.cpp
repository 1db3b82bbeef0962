// selvano-cli --archive, history and import, run as the operator runs them, with a home
// folder of the test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "archive/waiting_frames.h"
#include "archive_frames.h"
#include "common/file_size_limit.h"
#include "common/scratch_folder.h"

namespace selvano {
namespace {

struct CliRun {
    int status = -1;
    std::string out;
    std::string errors;
};

class CliArchiveTest : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(scratch_.Path() / ".config/selvano/selvano-decoder");
        scratch_.Write(".config/selvano/selvano-decoder/conf.ini", "CALLSIGN=K1ABC\n");
    }

    std::string Read(const std::string& name) {
        std::ifstream in(scratch_.Path() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    CliRun Cli(const std::string& arguments, const std::string& output = "out.txt") {
        const std::string command = "cd '" + scratch_.Path().string() +
                                    "' && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME='" +
                                    scratch_.Path().string() + "' '" SELVANO_CLI_PATH "' " +
                                    arguments + " >'" + output + "' 2>errors.txt";
        CliRun run;
        run.status = WEXITSTATUS(std::system(command.c_str()));
        run.out = Read("out.txt");
        run.errors = Read("errors.txt");
        return run;
    }

    std::filesystem::path DefaultArchive() const {
        return scratch_.Path() / ".local/share/selvano/selvano-decoder/archive.sqlite";
    }

    testing_support::ScratchFolder scratch_;
};

constexpr const char* kPassLog =
    "before any time stamp: SEL01CA87850001E320000305\n"
    "RX (2026-11-14 18:37:02Z): SEL01CA87850001E330000305\n"
    "RX (2026-11-14 18:37:40Z): SEL01CA87850001E340000305\n"
    "RX (2026-11-14 19:37:40Z): SEL01CB87850001E350000305\n";

// What a run decodes lands in the archive of the user's data folder once, however often
// the log is read; history gives it back with the station, the pass and the channels.
TEST_F(CliArchiveTest, DecodedFramesAreArchivedOnceAndComeBackInHistory) {
    scratch_.Write("pass.log", kPassLog);
    CliRun run = Cli("--scan --archive pass.log");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("archived 3 new frames; 1 frames without a reception time"),
              std::string::npos)
        << run.errors;
    EXPECT_TRUE(std::filesystem::exists(DefaultArchive()));
    run = Cli("--scan --archive pass.log");
    EXPECT_NE(run.errors.find("archived 0 new frames (3 more were there already)"),
              std::string::npos)
        << run.errors;

    run = Cli("history --channel battery_v --channel bobc");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.out,
              "received_utc,station,pass,raw,battery_voltage_v,bobc_time_s,lowest_confidence\n"
              "2026-11-14T18:37:02.000Z,K1ABC,1,SEL01CA87850001E330000305,3.9607843137254903,"
              "123696,\n"
              "2026-11-14T18:37:40.000Z,K1ABC,1,SEL01CA87850001E340000305,3.9607843137254903,"
              "123712,\n"
              "2026-11-14T19:37:40.000Z,K1ABC,2,SEL01CB87850001E350000305,3.980392156862745,"
              "123728,\n");

    run = Cli("history --passes --channel bobc_time_s --format json --since 2026-11-14T18:37:30Z");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.out,
              "{\"pass\":1,\"start_utc\":\"2026-11-14T18:37:40.000Z\",\"end_utc\":\"2026-11-14T18:"
              "37:40.000Z\",\"frames\":1,\"bobc_time_s_lowest\":123712,\"bobc_time_s_highest\":"
              "123712,\"bobc_time_s_mean\":123712}\n"
              "{\"pass\":2,\"start_utc\":\"2026-11-14T19:37:40.000Z\",\"end_utc\":\"2026-11-14T19:"
              "37:40.000Z\",\"frames\":1,\"bobc_time_s_lowest\":123728,\"bobc_time_s_highest\":"
              "123728,\"bobc_time_s_mean\":123728}\n");
}

// Another station's SatNOGS export and this station's own CSV output of the same pass:
// the own frames are not doubled, the other station's are kept as its own.
TEST_F(CliArchiveTest, ImportsKeepOtherStationsApartAndOwnFramesOnce) {
    scratch_.Write("pass.log", kPassLog);
    ASSERT_EQ(Cli("--scan --archive=club.sqlite pass.log").status, 0);
    scratch_.Write("own.csv", Read("out.txt"));
    scratch_.Write("satnogs.json",
                   R"([{"frame":"53454C30314341383738353030303145333330303030333035",)"
                   R"("observer":"DL0XYZ-JO62","timestamp":"2026-11-14T18:37:03Z"}])");
    const CliRun run = Cli("import --archive=club.sqlite own.csv satnogs.json");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(
        run.errors.find("'own.csv' (selvano-cli CSV, 3 frames): archived 0 new frames (3 more"),
        std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("'satnogs.json' (SatNOGS DB JSON, 1 frames): archived 1 new frames"),
              std::string::npos)
        << run.errors;
    const CliRun other = Cli("history --archive=club.sqlite --station DL0XYZ-JO62 --channel mode");
    EXPECT_EQ(other.out,
              "received_utc,station,pass,raw,mode,lowest_confidence\n"
              "2026-11-14T18:37:03.000Z,DL0XYZ-JO62,1,SEL01CA87850001E330000305,1,\n");
    const std::string all = Cli("history --archive=club.sqlite").out;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 5);  // a header, 3 own frames, 1 other
}

// A full disk fails the run in words after the frames were written out; nothing is said
// to be archived that is not.
TEST_F(CliArchiveTest, AFullDiskFailsTheRunInWords) {
    std::string log;
    for (int n = 0; n < 20000; ++n) {
        char line[80];
        std::snprintf(line, sizeof line, "RX (2026-11-14 18:37:02Z): SEL01CA8785%08X000305\n", n);
        log += line;
    }
    scratch_.Write("long.log", log);
    ASSERT_EQ(Cli("--archive=full.sqlite /dev/null").status, 0);  // the file is made
    CliRun run;
    {
        const testing_support::FileSizeLimit fullDisk(512 * 1024);
        run = Cli("--scan --archive=full.sqlite long.log", "/dev/null");
    }
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(
        run.errors.find(
            "could NOT be archived: cannot write the archive 'full.sqlite': the disk is full"),
        std::string::npos)
        << run.errors;
}

// Frames that an earlier run could not archive wait beside the archive; the next run
// archives them first and removes their file. Should a run be killed before the removal,
// the run after it takes them as frames the archive holds already.
TEST_F(CliArchiveTest, FramesLeftWaitingAreArchivedOnceByTheNextRun) {
    std::vector<ArchivedFrame> frames;
    for (std::uint32_t n = 0; n < 3; ++n) {
        frames.push_back(testing_support::ArchiveTestFrame(n, std::int64_t{n} * 10000,
                                                           "/home/op/pass\tone.log"));
    }
    frames[1].lowestConfidence = 0.25F;
    const auto folder = WaitingFramesFolder(DefaultArchive());
    const auto kept = KeepWaitingFrames(folder, frames);
    ASSERT_TRUE(kept) << kept.error();
    const std::filesystem::path copy = scratch_.Path() / "copy.frames";
    std::filesystem::copy_file(*kept, copy);

    CliRun run = Cli("--archive /dev/null");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("archived the frames that waited from an earlier run: 3 new"),
              std::string::npos)
        << run.errors;
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    run = Cli("--archive /dev/null");
    EXPECT_EQ(run.errors.find("earlier run"), std::string::npos) << run.errors;

    std::filesystem::copy_file(copy, folder / kept->filename());
    run = Cli("--archive /dev/null");
    EXPECT_NE(run.errors.find("earlier run: 0 new (3 were there already)"), std::string::npos)
        << run.errors;
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    run = Cli("history --channel mode");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.out,
              "received_utc,station,pass,raw,mode,lowest_confidence\n"
              "2026-11-14T18:37:00.000Z,K1ABC,1,SEL01CA878500000000000305,1,\n"
              "2026-11-14T18:37:10.000Z,K1ABC,1,SEL01CA878500000001000305,1,0.25\n"
              "2026-11-14T18:37:20.000Z,K1ABC,1,SEL01CA878500000002000305,1,\n");
}

// Usage errors and an archive of a newer program are told before anything is decoded.
TEST_F(CliArchiveTest, TellsWhatItCannotUse) {
    EXPECT_EQ(Cli("history --channel volts").status, 2);
    EXPECT_NE(Read("errors.txt").find("the channels are: data_type mode"), std::string::npos);
    EXPECT_EQ(Cli("history --since yesterday").status, 2);
    EXPECT_EQ(Cli("history").status, 1);
    EXPECT_NE(Read("errors.txt").find("there is no archive"), std::string::npos);
    EXPECT_EQ(Cli("--heard --archive x.wav").status, 2);
}

}  // namespace
}  // namespace selvano
