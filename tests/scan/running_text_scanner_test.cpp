#include "scan/running_text_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/reference_frame.h"

namespace selvano {
namespace {

const std::string& kFrame = testing_support::kReferenceFrame;

struct Found {
    std::string text;
    std::uint64_t begin;
    std::uint64_t end;
    std::string utc;  // empty: none
    bool operator==(const Found&) const = default;
};

// The frames of lines, each line handed in pieces of pieceSize bytes.
std::vector<Found> Scan(const std::vector<std::string>& lines, std::size_t pieceSize = 1 << 20) {
    RunningTextScanner scanner;
    std::vector<Found> found;
    const RunningTextScanner::Visit visit = [&](const ScannedFrame& frame) {
        found.push_back({std::string(frame.text), frame.begin, frame.end,
                         frame.receivedUtc ? FormatReceptionTime(*frame.receivedUtc) : ""});
    };
    for (const std::string& line : lines) {
        for (std::size_t at = 0; at < line.size(); at += pieceSize) {
            scanner.Add(std::string_view(line).substr(at, pieceSize), visit);
        }
        scanner.EndLine(visit);
    }
    return found;
}

struct GroupCase {
    std::string group;
    bool frame;
};

class GroupsOf25 : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupsOf25, AreFramesWhenTheyLookLikeOne) {
    const std::string line = "de SELVANO2 " + GetParam().group + " k";
    EXPECT_EQ(Scan({line}).size(), GetParam().frame ? 1u : 0u) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, GroupsOf25,
    testing::Values(GroupCase{kFrame, true}, GroupCase{"sel01ca8t850001e330000305", true},
                    // Four copy errors after the header still make a frame; five do not.
                    GroupCase{"SEL01CA8T8500O1E33000N30T", true},
                    GroupCase{"SEL01CA8T8500O1E33000N3TT", false},
                    GroupCase{"ANTIDISESTABLISHMENTARIAN", false},
                    GroupCase{"EEEEEEEEEEEEEEEEEEEEEEEEE", false},
                    GroupCase{"SEL01CA87850001E33000030/", false},
                    GroupCase{"SEL01CA87850001E33000030\xC3\x84", false},
                    GroupCase{"SEL01CA87850001E33000030", false},
                    GroupCase{"SEL01CA87850001E3300003055", false}));

TEST(RunningTextScanner, FindsEveryFrameOfALineWhereItStands) {
    const std::string line = "RX (2026-11-14 18:37Z): " + kFrame + " qsb\t" + kFrame;
    const std::vector<Found> expected{
        {kFrame, 24, 49, "2026-11-14T18:37:00.000Z"},
        {kFrame, 54, 79, "2026-11-14T18:37:00.000Z"},
    };
    EXPECT_EQ(Scan({line}), expected);
    EXPECT_EQ(Scan({line}, 1), expected);  // the same, however the line arrives
    EXPECT_EQ(Scan({line}, 7), expected);
}

TEST(RunningTextScanner, KeepsAFrameLineOfTheExistingRuleWhole) {
    // Its spaces split it into groups that are no frames; after a stamp it is one all the same.
    EXPECT_EQ(Scan({"  00001 CC8080 0001E240 1F0A00 "}), (std::vector<Found>{{kFrame, 2, 30, ""}}));
    EXPECT_EQ(Scan({"2026-11-14 18:37Z 00001 CC8080 0001E240 1F0A00"}, 3),
              (std::vector<Found>{{kFrame, 18, 46, "2026-11-14T18:37:00.000Z"}}));
    EXPECT_EQ(Scan({kFrame + "   "}), (std::vector<Found>{{kFrame, 0, 25, ""}}));
}

TEST(RunningTextScanner, DatesFramesByTheLatestStampUntilOneWithoutZone) {
    const std::vector<Found> found = Scan({
        kFrame,                    // before any stamp
        "[2026-11-14 18:41:05Z]",  // dates the lines after it
        "cq " + kFrame,            //
        "2026-11-14 18:42:00.5Z " + kFrame,
        "hk " + kFrame,                 //
        "2026-11-14 18:43 local time",  // no zone: nothing dates the frames after it
        kFrame,
    });
    std::vector<std::string> utc;
    for (const Found& frame : found) {
        utc.push_back(frame.utc);
    }
    EXPECT_EQ(utc,
              (std::vector<std::string>{"", "2026-11-14T18:41:05.000Z", "2026-11-14T18:42:00.500Z",
                                        "2026-11-14T18:42:00.500Z", ""}));
}

TEST(RunningTextScanner, StaysFlatOnAnEndlessLineAndFindsTheFrameAtItsEnd) {
    RunningTextScanner scanner;
    int frames = 0;
    const RunningTextScanner::Visit count = [&](const ScannedFrame&) { ++frames; };
    const std::string noise(1 << 16, 'E');
    for (int i = 0; i < 64; ++i) {
        scanner.Add(noise, count);
    }
    scanner.Add(" " + kFrame, count);
    scanner.EndLine(count);
    EXPECT_EQ(frames, 1);
}

}  // namespace
}  // namespace selvano
