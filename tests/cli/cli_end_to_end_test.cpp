// Runs the real selvano-cli on small files and checks what it prints and returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "common/program_run.h"
#include "common/reference_frame.h"
#include "common/running_text_logs.h"
#include "common/scratch_folder.h"
#include "scan/running_text_scanner.h"
#ifdef SELVANO_WITH_RECORDINGS
#include <sys/stat.h>

#include <thread>

#include "common/broadcast_wav.h"
#include "common/sound_file.h"
#include "common/wav_file.h"
#endif

namespace {

namespace fs = std::filesystem;

const std::string& kFrame = selvano::testing_support::kReferenceFrame;
const std::string kHeader =
    "file,line,frame,raw,data_type,mode,battery_voltage_v,battery_current_ma,battery_temp_c,"
    "bobc_time_s,fuse,abnormality_status,abnormality_counter,suspect,recording_time_s,"
    "received_utc,lowest_confidence";
// The end of a JSON object of a frame read from text, which knows none of these.
const std::string kNoOrigin =
    ",\"recording_time_s\":null,\"received_utc\":null,\"lowest_confidence\":null}";

using selvano::testing_support::FrameWith;
using selvano::testing_support::kDailyLog;
using selvano::testing_support::kRunningText;

using CliResult = selvano::testing_support::ProgramResult;
using selvano::testing_support::RunningProgram;

// What the program writes to standard error as a line ends there: Windows' C library
// writes a message line to the console's text stream with CR LF, as Windows programs do.
// (The frames on standard output keep LF everywhere.)
#ifdef _WIN32
constexpr std::string_view kMessageEnd = "\r\n";
#else
constexpr std::string_view kMessageEnd = "\n";
#endif

// A path's text in UTF-8, the way the program reads and writes file names on every system.
std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// text inside a JSON string: a Windows path's backslashes are escaped there.
std::string InJson(std::string text) {
    for (std::size_t at = 0; (at = text.find('\\', at)) != std::string::npos; at += 2) {
        text.insert(at, 1, '\\');
    }
    return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> SplitCsvRow(const std::string& row) {
    std::vector<std::string> cells;
    std::istringstream stream(row);
    for (std::string cell; std::getline(stream, cell, ',');) {
        cells.push_back(cell);
    }
    if (!row.empty() && row.back() == ',') {
        cells.emplace_back();
    }
    return cells;
}

class CliTest : public testing::Test {
  protected:
    std::string File(const std::string& name, const std::string& content) {
        return folder_.Write(name, content);
    }

    // Runs the program with arguments and input as its standard input. A run that never
    // ends (a follow that misses its end) is stopped at a deadline and fails.
    static CliResult Cli(const std::vector<std::string>& args, std::string_view input = {}) {
        return selvano::testing_support::RunProgram(SELVANO_CLI_PATH, args, input);
    }

    selvano::testing_support::ScratchFolder folder_;
    const fs::path& dir_ = folder_.Path();
};

TEST_F(CliTest, CsvHasTheHeaderAndOneRowPerFrame) {
    const std::string path = File("pass.txt", "QQ0QQ de SELVANO2\n\n" + kFrame + "\n");
    const CliResult run = Cli({path});
    EXPECT_EQ(run.exitCode, 0);
    const auto lines = SplitLines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], kHeader);
    const auto cells = SplitCsvRow(lines[1]);
    ASSERT_EQ(cells.size(), 17u);
    EXPECT_EQ(cells[0], path);
    EXPECT_EQ(cells[1], "3");
    EXPECT_EQ(cells[2], "1");
    EXPECT_EQ(cells[3], kFrame);
    EXPECT_EQ(cells[4], "0");
    EXPECT_EQ(cells[5], "1");
    EXPECT_EQ(cells[6], "4");
    EXPECT_NEAR(std::stod(cells[7]), 8.16993, 1e-5);
    EXPECT_NEAR(std::stod(cells[8]), 24.8976, 1e-4);
    EXPECT_EQ(cells[9], "123456");
    EXPECT_EQ(cells[10], "1");
    EXPECT_EQ(cells[11], "15");
    EXPECT_EQ(cells[12], "10");
    for (std::size_t empty = 13; empty < 17; ++empty) {
        EXPECT_EQ(cells[empty], "") << empty;
    }
}

TEST_F(CliTest, SuspectColumnNamesTheFieldsWithCopyErrors) {
    // A dash heard as T in the current, a letter as mode, O for 0 in the time.
    const std::string line = FrameWith(5, "N").replace(7, 2, "8T").replace(12, 1, "O");
    const std::string path = File("suspect.txt", kFrame + "\n" + line + "\n");
    const auto csv = SplitLines(Cli({path}).out);
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(SplitCsvRow(csv[1])[13], "");
    EXPECT_EQ(SplitCsvRow(csv[2])[13], "mode;battery_current_ma;bobc_time_s");

    const auto json = SplitLines(Cli({"--format", "json", path}).out);
    ASSERT_EQ(json.size(), 2u);
    EXPECT_NE(json[0].find(",\"suspect\":[]" + kNoOrigin), std::string::npos);
    EXPECT_NE(
        json[1].find(",\"suspect\":[\"mode\",\"battery_current_ma\",\"bobc_time_s\"]" + kNoOrigin),
        std::string::npos);

    const auto table = SplitLines(Cli({"--format", "table", path}).out);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1].find('?'), std::string::npos);
    EXPECT_NE(table[2].find(" ? "), std::string::npos);          // mode: failed and suspect
    EXPECT_NE(table[2].find(" -1952.61? "), std::string::npos);  // current read as 8
    EXPECT_NE(table[2].find(" 0? "), std::string::npos);         // time read up to the O
}

TEST_F(CliTest, FailedFieldsArePrintedEmptyNeverStale) {
    // Data type 7 in the first frame, a letter in the second; the first frame's thermistor
    // reading is full scale, so no resistance is known yet.
    const std::string path =
        File("errors.txt", FrameWith(4, "7") + "\n" + FrameWith(4, "A").replace(9, 2, "FF") + "\n");
    const auto lines = SplitLines(Cli({path}).out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(SplitCsvRow(lines[1])[4], "7");
    EXPECT_EQ(SplitCsvRow(lines[2])[4], "");
    EXPECT_NEAR(std::stod(SplitCsvRow(lines[1])[8]), 24.8976, 1e-4);
    // The full-scale reading reuses the resistance of the frame before it.
    EXPECT_EQ(SplitCsvRow(lines[2])[8], SplitCsvRow(lines[1])[8]);

    const auto alone = SplitLines(Cli({File("alone.txt", FrameWith(10, "FF"))}).out);
    ASSERT_EQ(alone.size(), 2u);
    EXPECT_EQ(SplitCsvRow(alone[1])[8], "");
}

TEST_F(CliTest, OneRunCarriesFrameNumbersAndResistanceAcrossFiles) {
    const std::string first = File("first.txt", kFrame + "\n");
    const std::string second = File("second.txt", FrameWith(10, "FF") + "\n");
    const auto lines = SplitLines(Cli({first, second}).out);
    ASSERT_EQ(lines.size(), 3u);
    const auto row = SplitCsvRow(lines[2]);
    EXPECT_EQ(row[0], second);
    EXPECT_EQ(row[1], "1");
    EXPECT_EQ(row[2], "2");
    EXPECT_NEAR(std::stod(row[8]), 24.8976, 1e-4);
}

TEST_F(CliTest, CrLfAndLfLinesGiveTheSameFrames) {
    const std::string lf = Cli({"-"}, "hdr\n" + kFrame + "\n" + kFrame).out;
    const std::string crlf = Cli({"-"}, "hdr\r\n" + kFrame + "\r\n" + kFrame + "\r\n").out;
    EXPECT_EQ(SplitLines(lf).size(), 3u);
    EXPECT_EQ(lf, crlf);
}

TEST_F(CliTest, LoneCrStaysInTheLineAndIsQuoted) {
    // The first line is a frame line with a CR as its first character; the second holds
    // two frames joined by a lone CR, 51 characters, and is no frame line.
    const std::string raw = FrameWith(1, "\r");
    const CliResult run = Cli({File("cr.txt", raw + "\r\n" + kFrame + "\r" + kFrame + "\n")});
    const auto lines = SplitLines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find(",1,1,\"" + raw + "\",0,1,4,"), std::string::npos);
}

// A small log with the clutter and damage of real ones, and its rows in every format as
// written by the line-by-line decoder, read from a file and from standard input.
TEST_F(CliTest, MixedLogGivesItsKnownRowsInEveryFormat) {
    const fs::path data = SELVANO_CLI_TEST_DATA;
    const std::string log = (data / "mixed-log.txt").string();
    const auto read = [](const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const auto named = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    for (const char* format : {"csv", "json", "table"}) {
        SCOPED_TRACE(format);
        const std::string expected = read(data / ("mixed-log." + std::string(format)));
        const CliResult fromFile = Cli({"--format", format, log});
        EXPECT_EQ(fromFile.exitCode, 0);
        // JSON escapes the backslashes of a Windows path.
        EXPECT_EQ(named(named(fromFile.out, InJson(log), "mixed-log.txt"), log, "mixed-log.txt"),
                  expected);
        const CliResult fromStdin = Cli({"--format", format}, read(log));
        EXPECT_EQ(fromStdin.out, named(expected, "mixed-log.txt", "-"));
    }
}

TEST_F(CliTest, StandardInputIsNamedDash) {
    const auto lines = SplitLines(Cli({}, kFrame + "\n").out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, 6), "-,1,1,");
}

TEST_F(CliTest, UnreadableFileIsReportedAndTheOthersAreStillDecoded) {
    const std::string missing = (dir_ / "missing.txt").string();
    const std::string present = File("present.txt", kFrame + "\n");
    const CliResult run = Cli({missing, present, dir_.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(std::string("'") + missing + "': No such file or directory"),
              std::string::npos);
    EXPECT_NE(run.err.find(std::string("'") + dir_.string() + "': Is a directory"),
              std::string::npos)
        << run.err;
    const auto lines = SplitLines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(SplitCsvRow(lines[1])[0], present);
}

// File names are UTF-8 on the command line and in the output, whatever the system's own
// code page: names in Greek and Japanese are read, written and named in messages.
TEST_F(CliTest, FileNamesInAnyScriptAreReadAndNamed) {
    const fs::path named = dir_ / fs::path(u8"π-パス.txt");
    std::ofstream(named, std::ios::binary) << kFrame << "\n";
    const std::string path = Utf8(named);
    const std::string missing = Utf8(dir_ / fs::path(u8"λείπει.txt"));
    const CliResult run = Cli({path, missing});
    EXPECT_EQ(run.exitCode, 1);
    const auto lines = SplitLines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(SplitCsvRow(lines[1])[0], path);
    EXPECT_EQ(SplitCsvRow(lines[1])[3], kFrame);
    EXPECT_NE(run.err.find(std::string("'") + missing + "': No such file or directory"),
              std::string::npos)
        << run.err;
}

TEST_F(CliTest, NoFramesIsStillSuccess) {
    const CliResult run = Cli({File("empty.txt", "73 de QQ0QQ\n")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, kHeader + "\n");
}

TEST_F(CliTest, TextWithoutFrameLinesIsToldWithAHint) {
    const std::string daily = File("daily.log", kDailyLog);
    const CliResult plain = Cli({daily});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.err, "selvano-cli: no frame line in '" + daily +
                             "': " + std::string(selvano::kFrameLineHint) +
                             "; --scan finds them inside running text and after time stamps "
                             "too" +
                             std::string(kMessageEnd));
    const CliResult scanned = Cli({"--scan", "-"}, "RX (2026-11-14 18:37Z): 73\n");
    EXPECT_EQ(scanned.exitCode, 0);
    EXPECT_EQ(scanned.err, "selvano-cli: no frame line in standard input: " +
                               std::string(selvano::kFrameLineHint) + std::string(kMessageEnd));
    // Empty or blank inputs say nothing, and an input with frames neither.
    for (const std::string& quiet : {std::string(), std::string(" \n\n"), kFrame + "\n"}) {
        const CliResult run = Cli({File("quiet.log", quiet), "--scan", File("also.log", quiet)});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
    }
}

// The frame, line and reception time of each row that --scan writes for a log.
struct ScannedLog {
    const std::string* log;
    std::vector<std::vector<std::string>> rows;  // line, raw, received_utc
    int rejoined = 0;                            // frames found broken up
};

// Names each case by the first line of its log.
void PrintTo(const ScannedLog& c, std::ostream* os) {
    *os << c.log->substr(0, std::min(c.log->find('\n'), std::size_t{40}));
}

class CliScanTest : public CliTest, public testing::WithParamInterface<ScannedLog> {};

TEST_P(CliScanTest, FindsTheFramesInRunningTextWithTheirLogLinesAndTimes) {
    const std::string path = File("scanned.log", *GetParam().log);
    const auto& expected = GetParam().rows;
    const CliResult csv = Cli({"--scan", path});
    EXPECT_EQ(csv.exitCode, 0);
    const int rejoined = GetParam().rejoined;
    EXPECT_EQ(csv.err, rejoined == 0 ? std::string()
                                     : "selvano-cli: '" + path + "': " + std::to_string(rejoined) +
                                           " frames were found broken up (split by spaces or "
                                           "line ends, or with characters glued on) and put "
                                           "back together" +
                                           std::string(kMessageEnd));
    const auto lines = SplitLines(csv.out);
    ASSERT_EQ(lines.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto cells = SplitCsvRow(lines[i + 1]);
        EXPECT_EQ(
            (std::vector{cells[1], cells[2], cells[3], cells[15]}),
            (std::vector{expected[i][0], std::to_string(i + 1), expected[i][1], expected[i][2]}));
    }
    // The other formats write the same frames and times.
    const auto json = SplitLines(Cli({"--scan", "--format", "json", path}).out);
    const auto table = SplitLines(Cli({"--format", "table", "--scan", path}).out);
    ASSERT_EQ(json.size(), expected.size());
    ASSERT_EQ(table.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& utc = expected[i][2];
        EXPECT_NE(json[i].find("\"line\":" + expected[i][0] + ","), std::string::npos);
        EXPECT_NE(json[i].find("\"received_utc\":" + (utc.empty() ? "null" : '"' + utc + '"')),
                  std::string::npos);
        EXPECT_EQ(table[i + 1].find(utc.empty() ? "2026" : utc) != std::string::npos, !utc.empty());
    }
}

// Logs as their programs write them.
// fldigi's receive lines name frequency and mode before the stamp; its own sending is no
// reception.
const std::string kFldigiLog =
    "RX 145825000 : CW (2026-11-14 18:37Z): de SELVANO2 SELVANO2 hk\n"
    "RX 145825000 : CW (2026-11-14 18:37Z): SEL01C9868C0001E25E00031F SEL01C9878B0001E27C00031F\n"
    "TX 145825000 : CW (2026-11-14 18:38Z): tnx 73\n"
    "RX 145825000 : CW (2026-11-14 18:39Z): SEL01C9888A0001E29A00031F k\n";
// A script that writes `date -u --iso-8601=seconds`, `date --rfc-3339=seconds` in a zone east
// of UTC and `date --iso-8601=ns` in one west of it before each line it copies.
const std::string kDateStampedLog =
    "2026-11-14T09:49:10+00:00 SEL01C9868C0001E25E00031F\n"
    "2026-11-14 10:49:12+01:00 hk SEL01C9878B0001E27C00031F\n"
    "2026-11-14T04:49:14,250000000-05:00 SEL01C9888A0001E29A00031F\n";
// A clock's edges: the leap second, the end of the day, a fraction to the nanosecond; and
// stamps not known stay in the text, dating nothing.
const std::string kClockEdgeLog =
    "2026-12-31 23:59:60Z SEL01C9868C0001E25E00031F\n"
    "2026-11-14 24:00Z SEL01C9878B0001E27C00031F\n"
    "2026-11-14 18:37:02.123456789Z SEL01C9888A0001E29A00031F\n"
    "14/11/2026 18:38 UTC SEL01C989890001E2B8000318\n";
// An old Macintosh program ends its lines with CR alone.
const std::string kCrOnlyLog =
    "RX (2026-11-14 18:37Z): SEL01C9868C0001E25E00031F\r"
    "RX (2026-11-14 18:38Z): SEL01C9878B0001E27C00031F\r"
    "hk SEL01C9888A0001E29A00031F\r";
// A decoder that breaks frames up: spaces inside, noise and punctuation glued on, an
// unknown character marked, the line end of text wrapped at a fixed width.
const std::string kBrokenUpLog =
    "RX (2026-11-14 18:37Z): hk SEL01CA828D 0002F7D600022A k\n"
    "RX (2026-11-14 18:38Z): de SELVANO2 ESEL01C9868C0001E25E00031F\n"
    "RX (2026-11-14 18:39Z): <SEL01C9878B0001E27C00031F> SEL01C9888A0001E29A00031F=\n"
    "RX (2026-11-14 18:40Z): SEL01C989890001E2B8000318. qsb SEL01CA8*850001E330000305 k\n"
    "RX (2026-11-14 18:41Z): hk hk SEL01C98A880001E2\n"
    "D600031F k\n";

INSTANTIATE_TEST_SUITE_P(
    Logs, CliScanTest,
    testing::Values(ScannedLog{&kFldigiLog,
                               {{"2", "SEL01C9868C0001E25E00031F", "2026-11-14T18:37:00.000Z"},
                                {"2", "SEL01C9878B0001E27C00031F", "2026-11-14T18:37:00.000Z"},
                                {"4", "SEL01C9888A0001E29A00031F", "2026-11-14T18:39:00.000Z"}}},
                    ScannedLog{&kDateStampedLog,
                               {{"1", "SEL01C9868C0001E25E00031F", "2026-11-14T09:49:10.000Z"},
                                {"2", "SEL01C9878B0001E27C00031F", "2026-11-14T09:49:12.000Z"},
                                {"3", "SEL01C9888A0001E29A00031F", "2026-11-14T09:49:14.250Z"}}},
                    ScannedLog{&kClockEdgeLog,
                               {{"1", "SEL01C9868C0001E25E00031F", "2027-01-01T00:00:00.000Z"},
                                {"2", "SEL01C9878B0001E27C00031F", "2026-11-15T00:00:00.000Z"},
                                {"3", "SEL01C9888A0001E29A00031F", "2026-11-14T18:37:02.123Z"},
                                {"4", "SEL01C989890001E2B8000318", ""}}},
                    ScannedLog{&kCrOnlyLog,
                               {{"1", "SEL01C9868C0001E25E00031F", "2026-11-14T18:37:00.000Z"},
                                {"2", "SEL01C9878B0001E27C00031F", "2026-11-14T18:38:00.000Z"},
                                {"3", "SEL01C9888A0001E29A00031F", ""}}},
                    ScannedLog{&kBrokenUpLog,
                               {{"1", "SEL01CA828D0002F7D600022A", "2026-11-14T18:37:00.000Z"},
                                {"2", "SEL01C9868C0001E25E00031F", "2026-11-14T18:38:00.000Z"},
                                {"3", "SEL01C9878B0001E27C00031F", "2026-11-14T18:39:00.000Z"},
                                {"3", "SEL01C9888A0001E29A00031F", "2026-11-14T18:39:00.000Z"},
                                {"4", "SEL01C989890001E2B8000318", "2026-11-14T18:40:00.000Z"},
                                {"4", "SEL01CA8*850001E330000305", "2026-11-14T18:40:00.000Z"},
                                {"5", "SEL01C98A880001E2D600031F", "2026-11-14T18:41:00.000Z"}},
                               6},
                    ScannedLog{&kDailyLog,
                               {{"2", "SEL01C9868C0001E25E00031F", "2026-11-14T18:37:00.000Z"},
                                {"2", "SEL01C9878B0001E27C00031F", "2026-11-14T18:37:00.000Z"},
                                {"3", "SEL01C9888A0001E29A00031F", "2026-11-14T18:38:30.000Z"},
                                {"3", "SEL01C989890001E2B8000318", "2026-11-14T18:38:30.000Z"},
                                {"5", "SEL01CA8T850001E330000305", "2026-11-14T18:40:00.000Z"}}},
                    ScannedLog{&kRunningText,
                               {{"1", "SEL01CA87860001E312000305", "2026-11-14T18:41:05.000Z"},
                                {"1", "SEL01CA89840001E34E00031B", "2026-11-14T18:41:05.000Z"},
                                {"3", "SEL01CA8A830001E36C000322", "2026-11-14T18:41:05.000Z"},
                                {"4", "SEL01C986870001E2F4000313", ""}}}));

TEST_F(CliTest, JsonLinesUseNullForFailedFields) {
    const CliResult run = Cli({"--format", "json", File("j.txt", FrameWith(4, "A") + "\n")});
    EXPECT_EQ(run.exitCode, 0);
    const auto lines = SplitLines(run.out);
    ASSERT_EQ(lines.size(), 1u);
    const std::string& object = lines[0];
    EXPECT_EQ(object.rfind("{\"file\":\"" + InJson((dir_ / "j.txt").string()) +
                               "\",\"line\":1,\"frame\":1,\"raw\":\"000A1CC80800001E2401F0A00\","
                               "\"data_type\":null,\"mode\":1,\"battery_voltage_v\":4,"
                               "\"battery_current_ma\":8.16",
                           0),
              0u);
    EXPECT_NE(object.find(",\"bobc_time_s\":123456,\"fuse\":1,\"abnormality_status\":15,"
                          "\"abnormality_counter\":10,\"suspect\":[\"data_type\"]" +
                          kNoOrigin),
              std::string::npos);
}

TEST_F(CliTest, TableShowsTheWindowTextsUnderHeadersWithUnits) {
    const CliResult run =
        Cli({"--format=table", File("t.txt", kFrame + "\n" + FrameWith(4, "3") + "\n")});
    EXPECT_EQ(run.exitCode, 0);
    const auto lines = SplitLines(run.out);
    ASSERT_EQ(lines.size(), 3u);
    for (const char* header :
         {"Line", "Frame", "Data type", "Battery Voltage [V]", "Battery Current [mA]",
          "Battery Temp [C]", "BOBC Time [s]", "Abnormality Counter"}) {
        EXPECT_NE(lines[0].find(header), std::string::npos) << header;
    }
    std::istringstream row(lines[1]);
    std::vector<std::string> words;
    for (std::string word; row >> word;) {
        words.push_back(word);
    }
    const std::vector<std::string> expected{"1",     "1",      "HK",   "SAFE", "4.00",     "8.17",
                                            "24.90", "123456", "FUSE", "WKD",  "00001111", "10"};
    EXPECT_EQ(words, expected);
    // Columns line up with the header; the blank cells of a recording's columns end no row.
    EXPECT_EQ(lines[1].size(), lines[0].find("  Time [s]"));
    EXPECT_NE(lines[2].find(" 3 "), std::string::npos);  // a data type the window has no word for
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
    const CliResult run = Cli({"--format", "xml"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("unknown format 'xml'"), std::string::npos);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(Cli({"--bogus"}).exitCode, 2);
}

// Whatever an argument holds reaches the program as it was given: blanks, quotes and the
// backslashes before them (which Windows' command line escapes), nothing, non-ASCII text.
TEST_F(CliTest, ArgumentsReachTheProgramUnchanged) {
    for (const std::string& format :
         {std::string("two words"), std::string("say \"hi\""), std::string("ends\\"),
          std::string("a\\\"b c"), std::string("tab\there"), std::string(), std::string("\\\\x"),
          std::string("\xCE\xBB-\xE3\x83\x91")}) {
        const CliResult run = Cli({"--format", format});
        EXPECT_EQ(run.exitCode, 2) << format;
        EXPECT_NE(run.err.find("unknown format '" + format + "'"), std::string::npos) << run.err;
    }
}

// A whole pass at once: its input and its output are far larger than a pipe holds.
TEST_F(CliTest, LargeInputAndOutputPassWhole) {
    constexpr int kFrames = 20000;
    std::string log;
    for (int i = 0; i < kFrames; ++i) {
        log += kFrame + "\n";
    }
    const CliResult run = Cli({"-"}, log);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const auto lines = SplitLines(run.out);
    ASSERT_EQ(lines.size(), kFrames + 1u);
    EXPECT_EQ(SplitCsvRow(lines.back())[2], std::to_string(kFrames));
}

#ifndef _WIN32
// The sample pass: 30 frames, and the rows its file gives.
std::string SamplePass() {
    std::ifstream file(SELVANO_CLI_TEST_DATA "/../../../examples/sample-pass.txt",
                       std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A log through a pipe is read once, whole: the look at its first bytes takes nothing away.
TEST_F(CliTest, ALogThroughAPipeIsReadWhole) {
    std::string large;
    for (int i = 0; i < 3000; ++i) {
        large += kFrame + "\n";
    }
    for (const auto& [log, frames] :
         {std::pair{SamplePass(), std::size_t{30}}, std::pair{large, std::size_t{3000}}}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"/dev/stdin"}, {"--scan", "/dev/stdin"}, {"-"}}) {
            const CliResult run = Cli(args, log);
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(SplitLines(run.out).size(), frames + 1) << args.back();
        }
    }
}

TEST_F(CliTest, ALogThroughANamedPipeIsReadWholeWithoutHanging) {
    const std::string fifo = (dir_ / "beacon.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    RunningProgram cli(SELVANO_CLI_PATH, {fifo}, std::chrono::seconds(20));
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << SamplePass(); });
    const CliResult run = cli.Wait();
    writer.join();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(SplitLines(run.out).size(), 31u);
}
#endif

#if defined(SELVANO_WITH_ZLIB) && defined(SELVANO_WITH_LZMA)
TEST_F(CliTest, LogsCompressedWithGzipOrXzAreUnpacked) {
    const std::string plain = Cli({"--scan", SELVANO_CLI_TEST_DATA "/daily-log.txt.gz"}).out;
    ASSERT_EQ(SplitLines(plain).size(), 3u);
    EXPECT_NE(plain.find(",SEL01C9878B0001E27C00031F,"), std::string::npos);
    EXPECT_NE(plain.find(",2026-11-14T18:38:00.000Z,"), std::string::npos);
    const auto named = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at; (at = text.find(from)) != std::string::npos;) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    const std::string gz = SELVANO_CLI_TEST_DATA "/daily-log.txt.gz";
    const std::string xz = SELVANO_CLI_TEST_DATA "/daily-log.txt.xz";
    EXPECT_EQ(Cli({"--scan", xz}).out, named(plain, gz, xz));
    std::ifstream file(gz, std::ios::binary);
    const std::string packed(std::istreambuf_iterator<char>(file), {});
    // Through a pipe, and as two members one after another (as `cat a.gz b.gz` makes).
    EXPECT_EQ(Cli({"--scan", "-"}, packed).out, named(plain, gz, "-"));
    EXPECT_EQ(SplitLines(Cli({"--scan", "-"}, packed + packed).out).size(), 5u);
    // Cut short: the frames before the cut, and the cut told with exit status 1.
    const CliResult cut = Cli({"--scan", File("cut.gz", packed.substr(0, packed.size() - 12))});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.err.find("the gzip data ends early"), std::string::npos) << cut.err;
}
#else
// A build without zlib and liblzma (the Windows one) reads no compressed log, and says so.
TEST_F(CliTest, LogsCompressedWithGzipAreToldCompressed) {
    const CliResult run = Cli({"--scan", SELVANO_CLI_TEST_DATA "/daily-log.txt.gz"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(SplitLines(run.out).size(), 1u);
    EXPECT_NE(run.err.find("compressed with gzip"), std::string::npos) << run.err;
}
#endif

TEST_F(CliTest, ALogCompressedInAnotherWayIsToldSo) {
    const std::string path = File("pass.txt.bz2", "BZh91AY&SY\x12\x34");
    const CliResult run = Cli({path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(SplitLines(run.out).size(), 1u);
    EXPECT_NE(run.err.find("'" + path + "' is compressed with bzip2"), std::string::npos)
        << run.err;
}

TEST_F(CliTest, FollowPrintsFramesAsTheyArriveAndStopsWhenTheFileGoes) {
    const std::string path = File("live.log", "QQ0QQ\n" + kFrame + "\n");
    RunningProgram follow(SELVANO_CLI_PATH, {"--follow", path});
    // Each read waits until the program has printed the row: no sleeping here.
    EXPECT_EQ(follow.ReadOutputLine(), kHeader + "\n");
    const auto first = follow.ReadOutputLine();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->substr(0, path.size() + 5), path + ",2,1,");
    std::ofstream(path, std::ios::app) << FrameWith(4, "7") << "\n";
    const auto second = follow.ReadOutputLine();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->substr(0, path.size() + 31), path + ",3,2," + FrameWith(4, "7") + ",");
    fs::remove(path);
    const CliResult run = follow.Wait();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("stopped following '" + path + "': No such file or directory"),
              std::string::npos);
}

#ifndef _WIN32
// As `tail -F`: a log renamed away whose successor comes a moment later is waited for.
TEST_F(CliTest, FollowWaitsForTheSuccessorOfARotatedLog) {
    const std::string path = File("live.log", kFrame + "\n");
    RunningProgram follow(SELVANO_CLI_PATH, {"--follow", path});
    EXPECT_EQ(follow.ReadOutputLine(), kHeader + "\n");
    ASSERT_TRUE(follow.ReadOutputLine().has_value());
    fs::rename(path, path + ".1");
    // The following looks four times a second: let it find the name without a file.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    File("live.log", FrameWith(4, "7") + "\n");
    const auto next = follow.ReadOutputLine();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->substr(0, path.size() + 31), path + ",1,2," + FrameWith(4, "7") + ",");
    fs::remove(path);
    const CliResult run = follow.Wait();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "selvano-cli: '" + path +
                           "' was renamed away (rotated); waiting for a new file under its name\n"
                           "selvano-cli: '" +
                           path +
                           "' has appeared; following the new file\n"
                           "selvano-cli: stopped following '" +
                           path + "': No such file or directory\n");
}
#endif

TEST_F(CliTest, FollowNeedsExactlyOneFile) {
    EXPECT_EQ(Cli({"--follow"}).exitCode, 2);
    EXPECT_EQ(Cli({"--follow", "-"}).exitCode, 2);
    EXPECT_EQ(Cli({"--follow", "a.log", "b.log"}).exitCode, 2);
    const CliResult missing = Cli({"--follow", (dir_ / "none.log").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos);
}

TEST_F(CliTest, HelpAndVersion) {
    const CliResult help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: selvano-cli"), std::string::npos);
    const CliResult version = Cli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "selvano-cli 1.0\n");
}

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST_F(CliTest, OutputGoesToANewFileAndReplacesOneOnlyWhenAsked) {
    const std::string log = File("pass.txt", kFrame + "\n");
    const std::string csv = Utf8(dir_ / "frames.csv");
    const CliResult made = Cli({log, "--output", csv});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out, "");
    EXPECT_EQ(ReadWhole(csv).substr(0, kHeader.size() + 1), kHeader + "\n");
    EXPECT_EQ(SplitLines(ReadWhole(csv)).size(), 2u);

    const std::string kept = File("kept.csv", "earlier work\n");
    const CliResult refused = Cli({"-o", kept, log});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("exists already"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadWhole(kept), "earlier work\n");

    const CliResult forced = Cli({"--format=json", "-o", kept, "--force", log});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(ReadWhole(kept).substr(0, 9), "{\"file\":\"");
}

#ifndef _WIN32
// A device is no file to keep: it is written without --force.
TEST_F(CliTest, OutputToADeviceIsWritten) {
    const CliResult run = Cli({"--output", "/dev/null", File("pass.txt", kFrame + "\n")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
}
#endif

TEST_F(CliTest, OutputNeverEmptiesAnInput) {
    const std::string log = File("pass.txt", kFrame + "\n");
    const CliResult run = Cli({log, "--output", log, "--force"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("is also an input"), std::string::npos) << run.err;
    EXPECT_EQ(ReadWhole(log), kFrame + "\n");
}

#ifdef _WIN32
// cmd and PowerShell pass a wildcard on as it is: the program expands it.
TEST_F(CliTest, WildcardsInFileNamesAreExpanded) {
    File("pass-b.txt", FrameWith(4, "7") + "\n");
    File("pass-a.txt", kFrame + "\n");
    File("other.txt", kFrame + "\n");
    const CliResult csv = Cli({Utf8(dir_ / "pass-?.txt")});
    const auto lines = SplitLines(csv.out);
    ASSERT_EQ(lines.size(), 3u) << csv.err;
    EXPECT_EQ(SplitCsvRow(lines[1])[0], Utf8(dir_ / "pass-a.txt"));
    EXPECT_EQ(SplitCsvRow(lines[2])[0], Utf8(dir_ / "pass-b.txt"));
    EXPECT_EQ(SplitLines(Cli({Utf8(dir_ / "pass-*")}).out).size(), 3u);
    const CliResult none = Cli({Utf8(dir_ / "none-*.txt")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("none-*.txt"), std::string::npos);
}
#endif

#ifdef SELVANO_WITH_RECORDINGS
// Recordings: the short synthesized pass written as a WAV file. Only a build with libsndfile
// hears them (the Windows build has none).
class CliRecordingTest : public CliTest {
  protected:
    std::string Recording(const std::string& name, std::size_t keep = std::string::npos) {
        const std::string bytes = selvano::testing_support::WavBytes(
            pass.samples, selvano::testing_support::kShortPassRate);
        return File(name, bytes.substr(0, keep));
    }

    // The CSV rows below the header, as cells.
    static std::vector<std::vector<std::string>> Rows(const std::string& out) {
        std::vector<std::vector<std::string>> rows;
        const auto lines = SplitLines(out);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            rows.push_back(SplitCsvRow(lines[i]));
        }
        return rows;
    }

    const selvano::SynthesizedPass pass = selvano::testing_support::ShortPass();
};

TEST_F(CliRecordingTest, RecordingGivesItsFramesWithTimeAndConfidence) {
    const std::string path = Recording("pass.wav");
    const CliResult run = Cli({path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(SplitLines(run.out).front(), kHeader);
    const auto rows = Rows(run.out);
    ASSERT_EQ(rows.size(), pass.frames.size());
    double previous = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 17u);
        EXPECT_EQ(rows[i][0], path);
        EXPECT_EQ(rows[i][3], pass.frames[i]);
        const double start = std::stod(rows[i][14]);
        EXPECT_GT(start, previous);
        previous = start;
        EXPECT_EQ(rows[i][15], "");  // no start time known
        const double confidence = std::stod(rows[i][16]);
        EXPECT_GT(confidence, 0.5);
        EXPECT_LE(confidence, 1.0);
    }
    // The pass starts after one second of noise.
    EXPECT_NEAR(std::stod(rows[0][14]), 1.0, 0.1);
}

// A frame is dated when it had been heard whole, as live listening dates it: its last
// character's end, a frame's keying time after the place where it starts.
TEST_F(CliRecordingTest, StartTimeGivesEachFrameItsReceptionTime) {
    const CliResult run = Cli({"--start-time", "2026-11-14T18:37:00Z", Recording("pass.wav")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto rows = Rows(run.out);
    ASSERT_FALSE(rows.empty());
    const std::string& received = rows[0][15];
    ASSERT_TRUE(received.starts_with("2026-11-14T18:37:")) << received;
    const double receivedSeconds = std::stod(received.substr(17, 6));
    const double frameSeconds = receivedSeconds - std::stod(rows[0][14]);
    // 25 characters, most of them digits, take about twenty seconds at 25 words a minute.
    EXPECT_GT(frameSeconds, 10.0) << received;
    EXPECT_LT(frameSeconds, 30.0) << received;
}

TEST_F(CliRecordingTest, WithoutTheOptionTheStartTimeComesFromTheMetadata) {
    const std::string path = (dir_ / "stamped.wav").string();
    selvano::testing_support::WriteBroadcastWav(
        path, pass.samples, selvano::testing_support::kShortPassRate, "2026-11-14", "18:37:00");

    const auto stamped = Rows(Cli({path}).out);
    ASSERT_FALSE(stamped.empty());
    EXPECT_TRUE(stamped[0][15].starts_with("2026-11-14T18:37:")) << stamped[0][15];
    // The option wins over the metadata.
    const auto given = Rows(Cli({"--start-time=2026-11-15T00:00:00Z", path}).out);
    ASSERT_FALSE(given.empty());
    EXPECT_TRUE(given[0][15].starts_with("2026-11-15T00:00:")) << given[0][15];
}

TEST_F(CliRecordingTest, HeardTextDecodesToTheSameFrames) {
    const CliResult heard = Cli({"--heard", Recording("pass.wav")});
    EXPECT_EQ(heard.exitCode, 0) << heard.err;
    EXPECT_NE(heard.out.find("\nHK DE SELVANO2\n"), std::string::npos) << heard.out;
    EXPECT_EQ(heard.out.find("file,"), std::string::npos);  // text, no records

    const auto fromAudio = Rows(Cli({Recording("pass.wav")}).out);
    const auto fromText = Rows(Cli({File("pass.txt", heard.out)}).out);
    ASSERT_EQ(fromText.size(), fromAudio.size());
    for (std::size_t i = 0; i < fromText.size(); ++i) {
        // Line, frame, raw, the channels: the same; the recording's columns stay empty.
        EXPECT_EQ(std::vector(fromText[i].begin() + 1, fromText[i].begin() + 13),
                  std::vector(fromAudio[i].begin() + 1, fromAudio[i].begin() + 13));
        EXPECT_EQ(fromText[i][14], "");
    }
}

// A FIFO in the test's folder that a thread fills with bytes once the program opens it.
class FilledFifo {
  public:
    FilledFifo(const fs::path& path, std::string bytes) : path_(path.string()) {
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0) << std::strerror(errno);
        writer_ = std::thread([this, bytes = std::move(bytes)] {
            if (std::FILE* fifo = std::fopen(path_.c_str(), "wb")) {
                std::fwrite(bytes.data(), 1, bytes.size(), fifo);
                std::fclose(fifo);
            }
        });
    }
    ~FilledFifo() { writer_.join(); }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::thread writer_;
};

TEST_F(CliRecordingTest, RecordingsAndLogsThroughPipesAreHeardAndRead) {
    const std::string wav =
        selvano::testing_support::WavBytes(pass.samples, selvano::testing_support::kShortPassRate);
    const CliResult direct = Cli({Recording("pass.wav")});
    {
        const FilledFifo recording(dir_ / "recording.fifo", wav);
        const FilledFifo log(dir_ / "log.fifo", kFrame + "\n");
        const CliResult run = Cli({recording.Path(), log.Path()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto rows = Rows(run.out);
        ASSERT_EQ(rows.size(), pass.frames.size() + 1) << run.out;
        for (std::size_t i = 0; i < pass.frames.size(); ++i) {
            EXPECT_EQ(rows[i][0], recording.Path());
            EXPECT_EQ(rows[i][3], pass.frames[i]);
        }
        EXPECT_EQ(rows.back()[3], kFrame);
    }
    // A shell's <(...): the same frames as the file itself gives.
    const std::string file = File("pass.wav", wav);
    const CliResult substituted = selvano::testing_support::RunProgram(
        "/bin/bash", {"-c", "exec \"$0\" --heard <(cat \"$1\")", SELVANO_CLI_PATH, file}, {});
    EXPECT_EQ(substituted.exitCode, 0) << substituted.err;
    EXPECT_EQ(substituted.out, Cli({"--heard", file}).out);
    EXPECT_FALSE(direct.out.empty());
}

TEST_F(CliRecordingTest, EveryFormatLibsndfileReadsIsHeard) {
    struct Case {
        const char* name;
        int format;
    };
    for (const Case c : {Case{"pass.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
                         Case{"pass.nist", SF_FORMAT_NIST | SF_FORMAT_PCM_16},
                         Case{"pass.voc", SF_FORMAT_VOC | SF_FORMAT_PCM_16}}) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir_ / c.name).string();
        ASSERT_TRUE(selvano::testing_support::WriteSoundFile(
            path, c.format, selvano::testing_support::kShortPassRate, pass.samples));
        const CliResult run = Cli({path});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto rows = Rows(run.out);
        ASSERT_EQ(rows.size(), pass.frames.size()) << run.out;
        EXPECT_EQ(rows.front()[3], pass.frames.front());
    }
}

TEST_F(CliRecordingTest, SilenceAndANonFiniteSampleCostNothingAndAreTold) {
    // Minutes of digital silence before the pass, and a NaN in it, in a float WAV.
    std::vector<float> samples(
        static_cast<std::size_t>(selvano::testing_support::kShortPassRate) * 150, 0.0F);
    samples.insert(samples.end(), pass.samples.begin(), pass.samples.end());
    samples[samples.size() / 2] = std::numeric_limits<float>::quiet_NaN();
    const std::string path = (dir_ / "silence-first.wav").string();
    ASSERT_TRUE(selvano::testing_support::WriteSoundFile(
        path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, selvano::testing_support::kShortPassRate, samples));
    const CliResult run = Cli({path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto rows = Rows(run.out);
    ASSERT_EQ(rows.size(), pass.frames.size()) << run.out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][3], pass.frames[i]);
    }
    EXPECT_NEAR(std::stod(rows[0][14]), 151.0, 0.1);
    EXPECT_EQ(run.err,
              "selvano-cli: " + path + ": 1 sample not a number or infinite (heard as silence)\n");
}

TEST_F(CliRecordingTest, AbsurdSampleRatesAreRefusedWithoutACrashInLittleMemory) {
    for (const int rate : {16, 2147483647}) {
        SCOPED_TRACE(rate);
        const std::string path = File(
            "odd.wav", selvano::testing_support::WavBytes(std::vector<float>(8000, 0.25F), rate));
        const CliResult run = Cli({path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(path + ": cannot hear this recording: its sample rate of " +
                               std::to_string(rate) + " Hz is too"),
                  std::string::npos)
            << run.err;
        if (run.peakMemoryBytes > 0) {
            EXPECT_LT(run.peakMemoryBytes, 64U << 20);
        }
    }
}

struct BadRecording {
    const char* what;
    std::string bytes;  // empty: the pass cut after three of its four frames
    const char* error;
    bool heardFrames;
};

void PrintTo(const BadRecording& c, std::ostream* os) {
    *os << c.what;
}

class CliBadRecordingTest : public CliRecordingTest,
                            public testing::WithParamInterface<BadRecording> {};

TEST_P(CliBadRecordingTest, IsNamedWithExitStatusOneAfterTheFramesHeard) {
    const BadRecording& bad = GetParam();
    const std::string path = bad.bytes.empty()
                                 ? Recording("bad.wav", 44 + pass.samples.size() * 2 * 3 / 4)
                                 : File("bad.wav", bad.bytes);
    const CliResult run = Cli({path, File("after.txt", kFrame + "\n")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("selvano-cli: " + path + ": " + bad.error), std::string::npos)
        << run.err;
    const auto rows = Rows(run.out);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back()[3], kFrame);  // the next input is still decoded
    EXPECT_EQ(rows.size() > 1, bad.heardFrames);
    if (bad.heardFrames) {
        EXPECT_EQ(rows.front()[3], pass.frames.front());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CliBadRecordingTest,
    testing::Values(
        BadRecording{"header cut short", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16),
                     "cannot read this recording", false},
        BadRecording{"data cut short", "", "the recording is truncated or damaged", true}),
    [](const testing::TestParamInfo<BadRecording>& info) {
        return info.param.bytes.empty() ? std::string("DataCutShort")
                                        : std::string("HeaderCutShort");
    });

#else

// A build that hears no recordings says so for each, and goes on with the next input.
TEST_F(CliTest, RecordingsAreToldUnheardWhereNoAudioIsRead) {
    const std::string recording = File("pass.wav", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16));
    const CliResult run = Cli({recording, File("after.txt", kFrame + "\n")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot hear the recording '" + recording + "'"), std::string::npos)
        << run.err;
    const auto lines = SplitLines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(SplitCsvRow(lines[1])[3], kFrame);
}

#endif  // SELVANO_WITH_RECORDINGS

TEST_F(CliTest, HeardNeedsRecordings) {
    const CliResult run = Cli({"--heard", File("pass.txt", kFrame + "\n")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("is text, not a recording"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

TEST_F(CliTest, StartTimeMustBeUtc) {
    for (const char* time : {"2026-11-14 18:37:00", "2026-11-14T18:37:00",
                             "2026-11-14T18:37:00+01:00", "2026-02-30T00:00:00Z", "yesterday"}) {
        const CliResult run = Cli({"--start-time", time, File("pass.txt", kFrame + "\n")});
        EXPECT_EQ(run.exitCode, 2) << time;
        EXPECT_NE(run.err.find("is not a UTC time"), std::string::npos) << run.err;
    }
}

#ifndef _WIN32
// A full disk is /dev/full, which Windows has no match for.
TEST_F(CliTest, AnOutputThatCannotBeWrittenIsToldAndFails) {
    const std::string log = File("live.log", kFrame + "\n");
    const std::vector<std::vector<std::string>> runs{
        {"--help"}, {"--version"}, {log}, {"--follow", log}};
    for (const auto& args : runs) {
        SCOPED_TRACE(args.front());
        // The shell only sends the output there; the arguments reach the program untouched.
        std::vector<std::string> shellArgs{"-c", "exec \"$0\" \"$@\" >/dev/full", SELVANO_CLI_PATH};
        shellArgs.insert(shellArgs.end(), args.begin(), args.end());
        const CliResult run = selvano::testing_support::RunProgram("/bin/sh", shellArgs);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("cannot write the output: No space left on device"),
                  std::string::npos)
            << run.err;
    }
}
#endif

// A line that never ends costs no more memory than a short one, and the lines after it keep
// their numbers. The line goes through a pipe, so the program cannot know its length.
TEST_F(CliTest, MemoryStaysFlatOnALineWithoutEnd) {
    RunningProgram cli(SELVANO_CLI_PATH, {});
    const std::string block(1 << 20, 'x');
    constexpr int kMegabytes = 300;
    for (int i = 0; i < kMegabytes; ++i) {
        ASSERT_TRUE(cli.Write(block));
    }
    ASSERT_TRUE(cli.Write("\n" + kFrame + "\n"));
    const CliResult run = cli.Wait();
    EXPECT_EQ(run.exitCode, 0);

    EXPECT_GT(run.peakMemoryBytes, 0u) << "the memory the program held is unknown";
    EXPECT_LT(run.peakMemoryBytes, 100u << 20) << "bytes at most";
    const auto lines = SplitLines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(SplitCsvRow(lines[1])[1], "2");
}

}  // namespace
