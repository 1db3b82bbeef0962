// A log decoded in chunks, each from the state a quick pass over the chunks before it
// tells, gives the rows of the log decoded line by line.
#include "records/line_chunk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/mixed_log.h"
#include "records/line_assembler.h"

namespace selvano {
namespace {

// The lines LineAssembler hands out for text, each put back with AppendWholeLine.
std::vector<std::string> WholeLines(std::string_view text) {
    // Finish hands out the last line even without a line end. Each line is stored through
    // AppendWholeLine so that ForEachWholeLine can split the joined text back into the same lines.
    std::vector<std::string> lines;
    LineAssembler assembler;
    const auto keep = [&](std::string_view line) { AppendWholeLine(lines.emplace_back(), line); };
    assembler.Feed(text, keep);
    assembler.Finish(keep);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        text += lines[i];
    }
    return text;
}

TEST(WholeLines, GiveBackTheLineTheyWereMadeOf) {
    // The cases include an empty line and lone, trailing and doubled CRs, so the round trip must
    // also hold for CR bytes that are not line ends.
    for (const std::string_view line : {"", "a", "a\r", "a\r\r", "\r", "a\rb"}) {
        std::string text;
        AppendWholeLine(text, line);
        std::vector<std::string_view> back;
        ForEachWholeLine(text, [&](std::string_view got) { back.push_back(got); });
        EXPECT_EQ(back, std::vector{line});
    }
}

TEST(LineChunks, SplitAnywhereGiveTheRowsOfTheWholeLog) {
    const std::vector<std::string> lines = WholeLines(testing_support::MixedLog());
    for (const OutputFormat format : {OutputFormat::Csv, OutputFormat::Json, OutputFormat::Table}) {
        SCOPED_TRACE(static_cast<int>(format));
        OutputBuffer expected;
        const auto writer = MakeFrameWriter(format, {"pass.log"});
        LogDecoder whole(*writer, expected);
        // A resistance set before the first line stands for state carried over from earlier input.
        // Both the whole decode and the chunked decodes start from it, so their rows can match.
        whole.State().thermistorOhms = 12345.0;  // carried from an earlier input
        ForEachWholeLine(Joined(lines, 0, lines.size()),
                         [&, number = std::uint64_t{0}](std::string_view line) mutable {
                             whole.DecodeLine(line, "pass.log", ++number);
                         });
        ChunkDecoder chunks(MakeFrameWriter(format, {"pass.log"}));
        // Splits at every seventh line, starting with an empty first chunk. Each split is compared
        // against the single whole decode.
        for (std::size_t split = 0; split <= lines.size(); split += 7) {
            const std::string first = Joined(lines, 0, split);
            const std::string second = Joined(lines, split, lines.size());
            RunState start;
            start.thermistorOhms = 12345.0;
            RunState skipped = start;
            // SkipWholeLines is the quick pass: it counts the whole lines in the first chunk and
            // advances the state without producing rows. Decoding the same chunk must leave the
            // same frame count and resistance.
            const std::uint64_t firstLines = SkipWholeLines(first, skipped);
            ASSERT_EQ(firstLines, split);

            std::string rows;
            RunState decoded = start;
            chunks.Decode(first, "pass.log", 1, decoded, rows);
            EXPECT_EQ(decoded.frames, skipped.frames);
            EXPECT_EQ(decoded.thermistorOhms, skipped.thermistorOhms);
            // The second chunk starts from the skipped state, numbered one past the first chunk's
            // lines. Its rows follow the first chunk's and together must equal the whole log's
            // rows.
            chunks.Decode(second, "pass.log", firstLines + 1, skipped, rows);
            EXPECT_EQ(rows, expected.Text()) << "split before line " << split + 1;
            EXPECT_EQ(skipped.frames, whole.State().frames);
        }
    }
}

}  // namespace
}  // namespace selvano
