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

TEST(LineAssembler, HoldsAPartialLineUntilItsEnd) {
    LineAssembler lines;
    EXPECT_EQ(Feed(lines, "one\r\ntw"), Lines{"one"});
    EXPECT_EQ(Feed(lines, "o"), Lines{});
    EXPECT_EQ(Feed(lines, "\r"), Lines{});
    EXPECT_EQ(Feed(lines, "\nthree\n\n"), (Lines{"two", "three", ""}));
}

TEST(LineAssembler, ResetDropsThePartialLine) {
    LineAssembler lines;
    Feed(lines, "stale");
    lines.Reset();
    EXPECT_EQ(Feed(lines, "fresh\n"), Lines{"fresh"});
}

}  // namespace
}  // namespace selvano
