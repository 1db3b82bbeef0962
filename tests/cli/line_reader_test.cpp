#include "cli/line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/reference_frame.h"

namespace selvano::cli {
namespace {

using Lines = std::vector<std::string>;

Lines ReadAll(const std::string& content, std::size_t blockSize) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    std::fwrite(content.data(), 1, content.size(), file.get());
    std::rewind(file.get());
    Lines lines;
    EXPECT_EQ(ReadLines(
                  file.get(), [&](std::string_view line) { lines.emplace_back(line); }, blockSize),
              0);
    return lines;
}

// A line with its LF in one block comes as it is; a last one without LF waited for more, and
// comes in its normal form.
TEST(LineReader, SplitsAtLfAndDropsOnlyTheCrBeforeIt) {
    const std::size_t whole = 1 << 20;
    EXPECT_EQ(ReadAll("a\r\nb\nc", whole), (Lines{"a", "b", "C"}));
    EXPECT_EQ(ReadAll("a\rb\r\r\n", whole), (Lines{"a\rb\r"}));
    EXPECT_EQ(ReadAll("last\r", whole), (Lines{"LAST\r"}));
    EXPECT_EQ(ReadAll("\n\n", whole), (Lines{"", ""}));
    EXPECT_EQ(ReadAll("", whole), Lines{});
}

// A line split between two blocks comes in its normal form, the same line end rule holding.
TEST(LineReader, LinesAcrossBlocksComeNormalised) {
    EXPECT_EQ(ReadAll("a b\r\nb\nc", 1), (Lines{"AB", "B", "C"}));
    EXPECT_EQ(ReadAll("a\rb\r\r\n", 2), (Lines{"A\rB\r"}));
    EXPECT_EQ(ReadAll("x\r \n", 1), (Lines{"X\r"}));  // the CR is no line end here
    EXPECT_EQ(ReadAll("last\r", 3), (Lines{"LAST\r"}));
    EXPECT_EQ(ReadAll("\n\n", 1), (Lines{"", ""}));
}

TEST(LineReader, ALongLineIsHeldOnlyUntilItCannotBeAFrameLine) {
    const std::string& frame = testing_support::kReferenceFrame;
    const std::string spaces(3 * 1024 * 1024, ' ');
    const Lines lines = ReadAll("first\n" + std::string(3 * 1024 * 1024 + 7, 'x') + "\r\n" +
                                    spaces + frame + spaces + "\nlast",
                                1 << 16);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "first");
    EXPECT_EQ(lines[1], std::string(26, 'X'));  // enough to tell it is no frame line
    EXPECT_EQ(lines[2], frame);
    EXPECT_EQ(lines[3], "LAST");
}

TEST(LineReader, ReportsAStreamThatCannotBeRead) {
    // A folder opens as a stream that fails on its first read where the system lets a
    // folder be opened at all.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> dir(std::fopen(".", "rb"), &std::fclose);
    if (dir == nullptr) {
        GTEST_SKIP() << "a folder cannot be opened as a stream on this system";
    }
    bool anyLine = false;
    EXPECT_NE(ReadLines(dir.get(), [&](std::string_view) { anyLine = true; }), 0);
    EXPECT_FALSE(anyLine);
}

}  // namespace
}  // namespace selvano::cli
