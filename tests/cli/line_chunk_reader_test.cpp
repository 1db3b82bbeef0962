// Chunks of whole lines hold the lines ReadLines hands out when it reads blocks of the same
// size: those in one block as they are, those across blocks in their normal form.
#include "cli/line_chunk_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/line_reader.h"
#include "common/mixed_log.h"
#include "common/stream_holding.h"
#include "records/line_chunk.h"

namespace selvano::cli {
namespace {

using Lines = std::vector<std::string>;
using testing_support::StreamHolding;

// Collects the lines ReadLines hands out for the given block size; it must return 0, meaning no
// read failed.
Lines ByLineReader(const std::string& content, std::size_t blockSize) {
    const auto file = StreamHolding(content);
    Lines lines;
    EXPECT_EQ(ReadLines(
                  file.get(), [&](std::string_view line) { lines.emplace_back(line); }, blockSize),
              0);
    return lines;
}

Lines ByChunks(const std::string& content, std::size_t chunkBytes) {
    const auto file = StreamHolding(content);
    LineChunkReader reader(file.get(), chunkBytes);
    Lines lines;
    std::string buffer;
    // Next returns chunks until it returns an empty one at the end; each chunk must end in LF, so
    // ForEachWholeLine leaves no partial line behind.
    for (std::string_view chunk; !(chunk = reader.Next(buffer)).empty();) {
        EXPECT_EQ(chunk.back(), '\n');
        ForEachWholeLine(chunk, [&](std::string_view line) { lines.emplace_back(line); });
    }
    // An error seen while reading would make the two line lists differ without this check saying
    // why.
    EXPECT_EQ(reader.Error(), 0);
    return lines;
}

TEST(LineChunkReader, HoldsTheLinesOfTheLineReaderWhereverChunksEnd) {
    // The texts mix CRLF, a lone CR, a last line without LF, empty lines and a 5000-byte line
    // ahead of a log.
    const std::vector<std::string> texts{
        "",
        "\n\n",
        "a b\r\nb\nc",
        "a\rb\r\r\n",
        "x\r \n",
        "last\r",
        "ab\r",
        std::string(5000, 'y') + "\n" + testing_support::MixedLog(60),
        testing_support::MixedLog(),
    };
    for (const std::string& text : texts) {
        // Small sizes split almost every line across chunks, while 4096 holds most of the short
        // texts in one chunk.
        for (const std::size_t chunkBytes : {1, 2, 3, 7, 26, 27, 100, 4096}) {
            EXPECT_EQ(ByChunks(text, chunkBytes), ByLineReader(text, chunkBytes))
                << chunkBytes << "-byte chunks of " << text.substr(0, 40);
        }
    }
}

}  // namespace
}  // namespace selvano::cli
