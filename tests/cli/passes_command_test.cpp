// "selvano-cli passes" with its settings, element files and options, as an operator sets
// them up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/passes_command.h"
#include "common/scratch_folder.h"

namespace selvano::cli {
namespace {

using testing_support::ScratchFolder;

const std::string kIss =
    "ISS (ZARYA)\n"
    "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927\n"
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537\n";
// The same satellite a day earlier, and another satellite.
const std::string kIssOlder =
    "1 25544U 98067A   08263.51782528 -.00002182  00000-0 -11606-4 0  2926\n"
    "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537\n";
// Catalogue number 25545, so a file holding it and kIss has two satellites and needs NORAD_ID to
// choose.
const std::string kOther =
    "OTHER\n"
    "1 25545U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2928\n"
    "2 25545  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563538\n";
// 2008-09-20 12:00 UTC, half a day before the element sets' epoch.
const std::vector<std::string> kFrom = {"--from", "2008-09-20T12:00:00Z"};
const std::string kStation = "LATITUDE=41.80N\nLONGITUDE=12.34E\nALTITUDE=120\n";

// Appends kFrom after the given arguments, so every run starts at the same fixed instant whatever
// else it asks for.
std::vector<std::string> With(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), kFrom.begin(), kFrom.end());
    return arguments;
}

// Splits at each newline; text after the last newline is dropped, and an empty string gives no
// lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// With no --tle, the elements come from TLE_FILE in the settings, here a bare name written into
// the same scratch folder.
TEST(PassesCommand, ListsPassesForTheStationAndElementsOfConfIni) {
    ScratchFolder folder;
    folder.Write("iss.tle", kIss);
    const auto settings = folder.Write("conf.ini", kStation + "TLE_FILE=iss.tle\n");
    const auto result = RunPassesCommand(With({"--days", "1"}), {settings, 0});
    EXPECT_EQ(result.status, 0) << result.messages;
    EXPECT_EQ(result.messages, "");
    const auto lines = Lines(result.output);
    // Five lines at least, so the first three can be read; lines[2] being pass 1 on the start date
    // shows a pass was found within the day.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0],
              "Passes of ISS (ZARYA) (catalogue 25544) above 0 deg elevation, seen from "
              "41.8000N 12.3400E at 120 m:");
    EXPECT_TRUE(lines[1].starts_with("pass  start (UTC)")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("   1  2008-09-20 ")) << lines[2];
}

// Three runs with the same options that differ only in format; --format is given once as two words
// and once as --format=json.
TEST(PassesCommand, CsvAndJsonCarryTheSamePassesAsTheTable) {
    ScratchFolder folder;
    const auto tle = folder.Write("iss.tle", kIss);
    const auto settings = folder.Write("conf.ini", kStation);
    const std::vector<std::string> common = {"--tle",           tle, "--days", "0.5",
                                             "--min-elevation", "10"};
    auto csvArguments = With(common);
    csvArguments.insert(csvArguments.end(), {"--format", "csv"});
    auto jsonArguments = With(common);
    jsonArguments.push_back("--format=json");
    const auto table = Lines(RunPassesCommand(With(common), {settings, 0}).output);
    const auto csv = Lines(RunPassesCommand(csvArguments, {settings, 0}).output);
    const auto json = Lines(RunPassesCommand(jsonArguments, {settings, 0}).output);
    ASSERT_GE(csv.size(), 2u);
    EXPECT_EQ(csv[0],
              "pass,start_utc,start_azimuth_deg,highest_utc,highest_azimuth_deg,"
              "highest_elevation_deg,end_utc,end_azimuth_deg,duration_s,up_at_span_start,"
              "up_at_span_end");
    EXPECT_EQ(table.size(), csv.size() + 1);  // a heading and column names; a header row
    // JSON has no header line, one object per pass. With 3 passes the table has 5 lines, the CSV 4
    // and the JSON 3, which the two equalities check.
    EXPECT_EQ(json.size(), csv.size() - 1);
    EXPECT_TRUE(json[0].starts_with("{\"pass\":1,\"start_utc\":\"2008-09-20T")) << json[0];
    EXPECT_TRUE(json[0].ends_with("\"up_at_span_start\":false,\"up_at_span_end\":false}"));
    EXPECT_TRUE(csv[1].starts_with("1,2008-09-20T")) << csv[1];
}

// The file holds the older set first, another satellite between, and the newest last, so NORAD_ID
// 25544 matches two sets and the later epoch wins though it comes last.
TEST(PassesCommand, PicksTheNewestSetOfTheSatelliteNoradIdNames) {
    ScratchFolder folder;
    folder.Write("sets.tle", kIssOlder + kOther + kIss);
    const auto settings =
        folder.Write("conf.ini", kStation + "TLE_FILE=sets.tle\nNORAD_ID=25544\n");
    const auto result = RunPassesCommand(kFrom, {settings, 0});
    EXPECT_EQ(result.status, 0) << result.messages;
    // Only the newest set carries the name.
    EXPECT_TRUE(result.output.starts_with("Passes of ISS (ZARYA) (catalogue 25544)"))
        << result.output;
}

// Status 2 is for arguments or settings that are missing or out of range, status 1 for files and
// element sets that cannot be used.
TEST(PassesCommand, TellsWhatIsMissingOrWrong) {
    ScratchFolder folder;
    const auto iss = folder.Write("iss.tle", kIss);
    std::string badSum = kIss;
    badSum[kIss.find("2927") + 3] = '8';
    const auto bad = folder.Write("bad.tle", badSum);
    const auto both = folder.Write("both.tle", kIss + kOther);
    const auto decaying =
        folder.Write("decaying.tle",
                     "1 25544U 98067A   08264.51782528 -.00002182  00000-0  50000-1 0  2924\n"
                     "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537\n");
    const auto station = folder.Write("station.ini", kStation);
    // A latitude with no longitude or altitude, so the station is incomplete even though TLE_FILE
    // is set.
    const auto noPlace = folder.Write("noplace.ini", "LATITUDE=41.8N\nTLE_FILE=iss.tle\n");
    // A NORAD_ID that iss.tle does not hold.
    const auto other = folder.Write("other.ini", kStation + "NORAD_ID=99999\n");
    // words is part of the expected message, searched for anywhere in messages, so each case gives
    // only the telling part.
    const struct {
        std::vector<std::string> arguments;
        std::string settings;
        int status;
        std::string words;
    } cases[] = {
        {{}, station, 2, "give --tle FILE or set TLE_FILE in " + station},
        {{}, noPlace, 2, "set LATITUDE and LONGITUDE (and ALTITUDE in metres) in " + noPlace},
        {{"--tle", folder.Path().string()}, station, 1, "it is not a regular file"},
        {{"--tle", iss + ".missing"}, station, 1, "there is no such file"},
        {{"--tle", bad}, station, 1, "the set on lines 2-3: line 1: the checksum is 8"},
        {{"--tle", both}, station, 1, "several satellites: set NORAD_ID"},
        {{"--tle", iss}, other, 1, "no element set of NORAD_ID 99999"},
        {{"--tle", decaying, "--days", "60"}, station, 1, "decayed"},
        {{"--days", "0"}, station, 2, "--days '0': give a number of days above 0"},
        {{"--days", "nan"}, station, 2, "--days 'nan'"},
        {{"--days", "400"}, station, 2, "at most 366"},
        {{"--min-elevation", "91"}, station, 2, "from -90 to 90"},
        {{"--format", "xml"}, station, 2, "table, csv and json"},
        {{"--from", "yesterday"}, station, 2, "such as 2026-11-14T18:37:00Z"},
        {{"--tle"}, station, 2, "option '--tle' needs a value"},
        {{"now"}, station, 2, "unknown argument 'now'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        const auto result = RunPassesCommand(c.arguments, {c.settings, 1222000000.0});
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.messages.find(c.words), std::string::npos) << result.messages;
        // No failure leaves partial output behind.
        EXPECT_EQ(result.output, "");
    }
}

TEST(PassesCommand, SaysWhenTheElementsAreOld) {
    ScratchFolder folder;
    const auto tle = folder.Write("iss.tle", kIss);
    const auto settings = folder.Write("conf.ini", kStation);
    // 30 days after the epoch at the span's end.
    const auto result = RunPassesCommand(
        std::vector<std::string>{"--tle", tle, "--from", "2008-10-20T12:00:00Z", "--days", "0.2"},
        {settings, 0});
    // Thirty days from the epoch only brings a note in messages; the run still succeeds.
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.messages.find("note: the element set is 30 days from its epoch"),
              std::string::npos)
        << result.messages;
    // A year on they are of no use.
    const auto late = RunPassesCommand(
        std::vector<std::string>{"--tle", tle, "--from", "2009-10-01T00:00:00Z"}, {settings, 0});
    // At 377 days from the epoch the run fails with status 1 and prints nothing.
    EXPECT_EQ(late.status, 1);
    EXPECT_NE(late.messages.find("is 377 days from its epoch, too far"), std::string::npos)
        << late.messages;
    EXPECT_EQ(late.output, "");
}

TEST(PassesCommand, HelpNamesEveryOption) {
    // Help needs no settings file and goes to output, with status 0.
    const auto result = RunPassesCommand(std::vector<std::string>{"--help"}, {std::nullopt, 0});
    EXPECT_EQ(result.status, 0);
    for (const char* option : {"--days", "--tle", "--min-elevation", "--format", "--from"}) {
        EXPECT_NE(result.output.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace selvano::cli
