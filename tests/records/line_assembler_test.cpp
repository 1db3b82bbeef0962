#include "records/line_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace selvano {
namespace {

std::vector<std::string> Feed(LineAssembler& lines, std::string_view text) {
    std::vector<std::string> out;
    lines.Feed(text, [&](std::string_view line) { out.emplace_back(line); });
    return out;
}

using Lines = std::vector<std::string>;

// A line in one piece comes as it is; one that came in pieces, in its normal form.
TEST(LineAssembler, HoldsAPartialLineUntilItsEnd) {
    LineAssembler lines;
    EXPECT_EQ(Feed(lines, "one\r\nt w"), Lines{"one"});
    EXPECT_EQ(Feed(lines, "o"), Lines{});
    EXPECT_EQ(Feed(lines, "\r"), Lines{});
    EXPECT_EQ(Feed(lines, "\nthree\n\n"), (Lines{"TWO", "three", ""}));
}

TEST(LineAssembler, ACrBeforeAPieceEndIsTheLineEndOnlyWhenAnLfFollows) {
    LineAssembler lines;
    EXPECT_EQ(Feed(lines, "a\r"), Lines{});
    EXPECT_EQ(Feed(lines, " \nb\r"), Lines{"A\r"});
    EXPECT_EQ(Feed(lines, "\n"), Lines{"B"});
    Feed(lines, "c\r");
    std::vector<std::string> last;
    lines.Finish([&](std::string_view line) { last.emplace_back(line); });
    EXPECT_EQ(last, Lines{"C\r"});  // no LF came
}

// However long a line that comes in pieces, it is held only until it cannot be a frame line.
TEST(LineAssembler, ALongLineInPiecesIsCutWhereItCannotBeAFrameLine) {
    LineAssembler lines;
    const std::string piece(1 << 16, 'x');
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(Feed(lines, piece), Lines{});
    }
    EXPECT_EQ(Feed(lines, "\nnext\n"), (Lines{std::string(26, 'X'), "next"}));
}

TEST(LineAssembler, ResetDropsThePartialLine) {
    LineAssembler lines;
    Feed(lines, "stale");
    lines.Reset();
    EXPECT_EQ(Feed(lines, "fresh\n"), Lines{"fresh"});
}

}  // namespace
}  // namespace selvano
