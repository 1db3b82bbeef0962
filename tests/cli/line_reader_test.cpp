#include "cli/line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace selvano::cli {
namespace {

std::vector<std::string> ReadLines(const std::string& content) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    std::fwrite(content.data(), 1, content.size(), file.get());
    std::rewind(file.get());
    LineReader reader(file.get());
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) {
        lines.emplace_back(line);
    }
    EXPECT_EQ(reader.Error(), 0);
    return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, SplitsAtLfAndDropsOnlyTheCrBeforeIt) {
    EXPECT_EQ(ReadLines("a\r\nb\nc"), (Lines{"a", "b", "c"}));
    EXPECT_EQ(ReadLines("a\rb\r\r\n"), (Lines{"a\rb\r"}));
    EXPECT_EQ(ReadLines("last\r"), (Lines{"last\r"}));
    EXPECT_EQ(ReadLines("\n\n"), (Lines{"", ""}));
    EXPECT_EQ(ReadLines(""), Lines{});
}

TEST(LineReader, KeepsLinesWholeAcrossReadBlocks) {
    const std::string longLine(3 * 1024 * 1024 + 7, 'x');
    EXPECT_EQ(ReadLines("first\n" + longLine + "\r\nlast"), (Lines{"first", longLine, "last"}));
}

TEST(LineReader, ReportsAStreamThatCannotBeRead) {
    // A folder opens as a stream that fails on its first read where the system lets a
    // folder be opened at all.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> dir(std::fopen(".", "rb"), &std::fclose);
    if (dir == nullptr) {
        GTEST_SKIP() << "a folder cannot be opened as a stream on this system";
    }
    LineReader reader(dir.get());
    std::string_view line;
    EXPECT_FALSE(reader.Next(line));
    EXPECT_NE(reader.Error(), 0);
}

}  // namespace
}  // namespace selvano::cli
