/*
 * Tests a scanner that is fed a log's text in arbitrary pieces through Add and told of each line's
 * end through EndLine. It reports each frame it finds to a Visit callback, with the frame's text,
 * its begin and end offsets and an optional reception time. The Scan helper drives it in the order
 * it needs, every piece of a line and then EndLine, and records each report as a comparable Found.
 * Parameterized tables check which 25-character groups count as frames and which broken-up frames
 * are joined again, counted by Rejoined. Further tests cover stamps, wrapped logs and one very
 * long line.
 */
#include "scan/running_text_scanner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/reference_frame.h"

namespace selvano {
namespace {

// A reference to the shared test frame, used both as input and as the text expected back from the
// scanner.
const std::string& kFrame = testing_support::kReferenceFrame;

// One reported frame as plain values, with its text held as its own string and its time formatted,
// so that EXPECT_EQ can compare whole vectors through the defaulted ==.
struct Found {
    std::string text;
    std::uint64_t begin;
    std::uint64_t end;
    std::string utc;  // empty: none
    bool operator==(const Found&) const = default;
};

// The frames of lines, each line handed in pieces of pieceSize bytes.
std::vector<Found> Scan(const std::vector<std::string>& lines, std::size_t pieceSize = 1 << 20) {
    // A fresh scanner on each call, so that nothing learnt from one call's lines, such as a
    // header, carries into another call.
    RunningTextScanner scanner;
    std::vector<Found> found;
    // The callback runs during Add and EndLine, while found is still in scope, which makes the
    // capture by reference sound.
    const RunningTextScanner::Visit visit = [&](const ScannedFrame& frame) {
        found.push_back({std::string(frame.text), frame.begin, frame.end,
                         frame.receivedUtc ? FormatReceptionTime(*frame.receivedUtc) : ""});
    };
    for (const std::string& line : lines) {
        // With pieceSize 7, a 79-byte line goes in as eleven 7-byte pieces and a last piece of 2
        // bytes. The default of 1 << 20 hands any shorter line in whole, and an empty line gets no
        // Add at all.
        for (std::size_t at = 0; at < line.size(); at += pieceSize) {
            scanner.Add(std::string_view(line).substr(at, pieceSize), visit);
        }
        // EndLine follows every line, empty ones included, because the scanner learns of line ends
        // only through this call.
        scanner.EndLine(visit);
    }
    return found;
}

// A group placed between words on one line, and whether exactly one frame is expected from it.
struct GroupCase {
    std::string group;
    bool frame;
};

// Names each case, so that its test's name is the same from run to run.
void PrintTo(const GroupCase& c, std::ostream* os) {
    // Bytes from 0x80 up are printed as hex in angle brackets, for example 0xC3 as <c3>, so that
    // the test's name stays plain ASCII.
    for (const char byte : c.group) {
        const auto value = static_cast<unsigned char>(byte);
        // std::dec is restored after each hex byte, so that any later output goes out in decimal
        // again.
        if (value < 0x80) {
            *os << byte;
        } else {
            *os << '<' << std::hex << static_cast<int>(value) << std::dec << '>';
        }
    }
}

class GroupsOf25 : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupsOf25, AreFramesWhenTheyLookLikeOne) {
    const std::string line = "de SELVANO2 " + GetParam().group + " k";
    EXPECT_EQ(Scan({line}).size(), GetParam().frame ? 1u : 0u) << line;
}

// Lowercase is accepted. Groups of 24 or 26 characters are refused, as are groups ending in a
// slash or in a non-ASCII byte.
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
    // The stamp prefix is 24 bytes, so the first frame spans offsets 24 to 49, with end exclusive
    // at 24 + 25. The five bytes " qsb\t" then put the second frame at 54 to 79, and both frames
    // take the line's stamp.
    const std::string line = "RX (2026-11-14 18:37Z): " + kFrame + " qsb\t" + kFrame;
    const std::vector<Found> expected{
        {kFrame, 24, 49, "2026-11-14T18:37:00.000Z"},
        {kFrame, 54, 79, "2026-11-14T18:37:00.000Z"},
    };
    EXPECT_EQ(Scan({line}), expected);
    // Pieces of 1 and 7 bytes cut both the stamp and the frames across Add calls.
    EXPECT_EQ(Scan({line}, 1), expected);  // the same, however the line arrives
    EXPECT_EQ(Scan({line}, 7), expected);
}

TEST(RunningTextScanner, KeepsAFrameLineOfTheExistingRuleWhole) {
    // Its spaces split it into groups that are no frames; after a stamp it is one all the same.
    EXPECT_EQ(Scan({"  00001 CC8080 0001E240 1F0A00 "}), (std::vector<Found>{{kFrame, 2, 30, ""}}));
    // The 18-byte stamp moves the same 28-byte range to offsets 18 to 46. Pieces of 3 bytes cut it
    // along the way.
    EXPECT_EQ(Scan({"2026-11-14 18:37Z 00001 CC8080 0001E240 1F0A00"}, 3),
              (std::vector<Found>{{kFrame, 18, 46, "2026-11-14T18:37:00.000Z"}}));
    // Trailing spaces do not stretch the end, which stays at 25.
    EXPECT_EQ(Scan({kFrame + "   "}), (std::vector<Found>{{kFrame, 0, 25, ""}}));
}

TEST(RunningTextScanner, DatesAFrameByItsOwnLinesStampOrByNone) {
    const std::vector<Found> found = Scan({
        "[2026-11-14 18:41:05Z]",  // a stamp alone dates no other line
        "cq " + kFrame,
        "2026-11-14 18:42:00.5Z " + kFrame,
        "hk " + kFrame,                         // the stamp before is not this line's
        "2026-11-14 18:43 " + kFrame,           // no zone: no time
        "2026-11-14 18:44:00 +0100 " + kFrame,  // not read as a zone: stays in the text
        "14.11.2026 18:45:00 UTC " + kFrame,    // not a stamp the scanner knows
        "RX 145825000 : CW (2026-11-14 18:46Z): " + kFrame,
    });
    // There is one entry per frame, in line order. The lone stamp line holds no frame, so the
    // seven frame lines give seven entries.
    std::vector<std::string> utc;
    for (const Found& frame : found) {
        utc.push_back(frame.utc);
    }
    EXPECT_EQ(utc, (std::vector<std::string>{"", "2026-11-14T18:42:00.500Z", "", "", "", "",
                                             "2026-11-14T18:46:00.000Z"}));
}

// The frame that the broken-up cases below must rebuild.
const std::string kSplit = "SEL01CA828D0002F7D600022A";
// A second frame, used where two frames share a line or where halves of two frames meet.
const std::string kOther = "SEL01CA87850001E330000305";

// what names the case, lines are fed one by one, frames are the texts expected in order, and
// rejoined is the Rejoined() count expected after the last line.
struct BrokenCase {
    std::string what;
    std::vector<std::string> lines;
    std::vector<std::string> frames;
    std::uint64_t rejoined;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.what;
}

class BrokenUpFrames : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenUpFrames, ArePutBackTogetherOnlyIntoTheShapeOfAFrame) {
    const BrokenCase& c = GetParam();
    // Each case runs twice, with whole lines and with 3-byte pieces, each time on a new scanner.
    // Joining must therefore not depend on where the pieces break.
    for (const std::size_t pieceSize : {std::size_t{1} << 20, std::size_t{3}}) {
        RunningTextScanner scanner;
        std::vector<std::string> frames;
        const RunningTextScanner::Visit visit = [&](const ScannedFrame& frame) {
            frames.emplace_back(frame.text);
        };
        for (const std::string& line : c.lines) {
            for (std::size_t at = 0; at < line.size(); at += pieceSize) {
                scanner.Add(std::string_view(line).substr(at, pieceSize), visit);
            }
            scanner.EndLine(visit);
        }
        EXPECT_EQ(frames, c.frames) << c.what;
        // A group that comes through whole still counts 0 here, even with an unknown mark inside,
        // and so does a spaced frame line. Only joined pieces and stripped surroundings add to the
        // count.
        EXPECT_EQ(scanner.Rejoined(), c.rejoined) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenUpFrames,
    testing::Values(
        BrokenCase{"a space inside", {"de SELVANO2 SEL01CA828D 0002F7D600022A k"}, {kSplit}, 1},
        BrokenCase{"spaces between its groups among words",
                   {"hk sel01 ca828d 0002f7d6 00022a qsb"},
                   {kSplit},
                   1},
        BrokenCase{"two on a line",
                   {"SEL01CA828D 0002F7D600022A SEL01CA8785 0001E330000305"},
                   {kSplit, kOther},
                   2},
        BrokenCase{
            "wrapped at the line end", {"hk hk SEL01CA828D00", "02F7D600022A k"}, {kSplit}, 1},
        BrokenCase{"wrapped after a space", {"hk hk SEL01CA828D", "0002F7D600022A"}, {kSplit}, 1},
        BrokenCase{"a dit glued before", {"hk ESEL01CA828D0002F7D600022A k"}, {kSplit}, 1},
        BrokenCase{"a full stop after", {"hk SEL01CA828D0002F7D600022A. k"}, {kSplit}, 1},
        BrokenCase{"in angle brackets", {"<SEL01CA828D0002F7D600022A>"}, {kSplit}, 1},
        BrokenCase{"the break sign after", {"hk SEL01CA828D0002F7D600022A= k"}, {kSplit}, 1},
        BrokenCase{"noise on a split frame", {"<SEL01CA828D 0002F7D600022A>"}, {kSplit}, 1},
        BrokenCase{"an unknown mark inside",
                   {"hk SEL01CA8*8D0002F7D600022A k"},
                   {"SEL01CA8*8D0002F7D600022A"},
                   0},
        BrokenCase{"an unknown mark in a split frame",
                   {"hk SEL01CA828D 0002F7D6000?2A k"},
                   {"SEL01CA828D0002F7D6000?2A"},
                   1},
        BrokenCase{"a frame line with its spaces is no repair",
                   {"sel01 ca828d 0002f7d6 00022a"},
                   {kSplit},
                   0},
        // Never: halves of two frames, pieces with words or a stamp between them, a frame
        // over two line ends, a result with a letter where a digit belongs.
        BrokenCase{"halves of two frames", {"hk SEL01CA828D", "SEL01CA8785 0001E330 k"}, {}, 0},
        BrokenCase{"a word between", {"SEL01CA828D qsb 0002F7D600022A"}, {}, 0},
        BrokenCase{"a word after a wrap", {"SEL01CA828D0002F7D60002", "OK tnx"}, {}, 0},
        BrokenCase{"a stamped line goes on no frame",
                   {"SEL01CA828D00", "2026-11-14 18:37Z 02F7D600022A"},
                   {},
                   0},
        BrokenCase{"over two line ends", {"SEL01CA8", "28D0002F7D", "600022A"}, {}, 0},
        BrokenCase{"a copy error in a split frame", {"hk SEL01CA8T8D 0002F7D600022A"}, {}, 0},
        BrokenCase{"a digit glued after", {"hk SEL01CA828D0002F7D600022A5 k"}, {}, 0},
        BrokenCase{
            "a line end inside the header", {"hk S", "EL01CA828D0002F7D600022A"}, {kSplit}, 1},
        BrokenCase{"another header", {"hk XYZ01CA828D 0002F7D600022A"}, {}, 0},
        BrokenCase{"too much glued on", {"hk EEEEESEL01CA828D0002F7D600022AEEEEE"}, {}, 0}));

TEST(RunningTextScanner, PutsTogetherTheFramesOfTheHeaderTheTextShows) {
    // The test frames' header is not the beacon's: it is learnt from a frame found whole.
    const std::string other = testing_support::FrameWith(1, "AB9");
    // No frame with this header has been seen whole yet, so its two pieces are left apart.
    EXPECT_EQ(Scan({"hk AB901CC808 00001E2401F0A00"}).size(), 0u);
    // The whole frame on the first line teaches the header, so the next line's pieces are joined,
    // which makes two frames in all.
    EXPECT_EQ(Scan({other, "hk AB901CC808 00001E2401F0A00"}).size(), 2u);
}

TEST(RunningTextScanner, DatesAWrappedFrameByItsFirstLineAndSaysWhereItsEndStands) {
    const std::vector<Found> found =
        Scan({"RX (2026-11-14 18:37Z): hk SEL01CA828D00", "02F7D600022A k"});
    EXPECT_EQ(found, (std::vector<Found>{{kSplit, 0, 12, "2026-11-14T18:37:00.000Z"}}));
}

// A log as a receiving program writes it when it wraps its text at a fixed width.
std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
    // Cuts at a fixed width with no regard for words. The last line may be shorter, and empty text
    // gives no lines.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size(); at += width) {
        lines.push_back(text.substr(at, width));
    }
    return lines;
}

TEST(RunningTextScanner, FindsEveryFrameOfALogWrappedAtAFixedWidth) {
    std::string text;
    std::vector<std::string> sent;
    // Six frames, whose ninth character runs 7, 6, 5, 7, 6, 5 and whose last character is i. Each
    // one adds 15 + 25 + 1 = 41 bytes, so the 246-byte text is cut inside different frames at each
    // width.
    for (int i = 0; i < 6; ++i) {
        sent.push_back("SEL01CA8" + std::to_string(7 - i % 3) + "850001E33000030" +
                       std::to_string(i));
        text += "de SELVANO2 hk " + sent.back() + " ";
    }
    for (const std::size_t width : {60u, 61u, 64u, 72u, 80u}) {
        std::vector<std::string> found;
        for (const Found& frame : Scan(Wrapped(text, width))) {
            found.push_back(frame.text);
        }
        EXPECT_EQ(found, sent) << width;
    }
}

// The line is 64 pieces of 65536 'E's, with no line end before the frame. The frame after the
// space must still be found exactly once.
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
