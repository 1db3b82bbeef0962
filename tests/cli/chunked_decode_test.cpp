// Logs decoded in chunks side by side give the rows of the line-by-line decoder, in order,
// with frame numbers and the resistance carried from one input to the next, and tell the
// same of an input that holds no text.
#include "cli/chunked_decode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/stream_decode.h"
#include "common/mixed_log.h"
#include "common/stream_holding.h"

namespace selvano::cli {
namespace {

using testing_support::StreamHolding;

TEST(ChunkedDecoder, GivesTheRowsOfTheLineByLineDecoderAcrossInputs) {
    const std::vector<std::string> inputs{testing_support::MixedLog(),
                                          "SEL01C9868C0001E25E0031F0\nSEL01C986FF0001E25E0031F0\n",
                                          " \t\r\n\n", testing_support::MixedLog(333)};
    const std::vector<std::string> names{"one.log", "two.log", "blank.log", "-"};
    for (const OutputFormat format : {OutputFormat::Csv, OutputFormat::Json, OutputFormat::Table}) {
        for (const std::size_t chunkBytes : {std::size_t{1}, std::size_t{64}, std::size_t{0}}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(format)) + " in chunks of " +
                         std::to_string(chunkBytes));
            OutputBuffer expected;
            const auto writer = MakeFrameWriter(format, names);
            LogDecoder decoder(*writer, expected);
            OutputBuffer rows;
            RunState state;
            ChunkedDecoder chunked([&] { return MakeFrameWriter(format, names); }, chunkBytes);
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                const TextRead expectedRead =
                    DecodeStream(StreamHolding(inputs[i]).get(), names[i], decoder);
                const TextRead read =
                    chunked.Decode(StreamHolding(inputs[i]).get(), names[i], state, rows);
                EXPECT_EQ(read.error, 0);
                EXPECT_EQ(read.heldText, expectedRead.heldText) << names[i];
            }
            EXPECT_EQ(rows.Text(), expected.Text());
            EXPECT_EQ(state.frames, decoder.FrameCount());
        }
    }
}

TEST(ChunkedDecoder, ReportsAStreamThatCannotBeRead) {
    // A folder opens as a stream that fails on its first read where the system lets a
    // folder be opened at all.
    testing_support::StreamHandle dir(std::fopen(".", "rb"), &std::fclose);
    if (dir == nullptr) {
        GTEST_SKIP() << "a folder cannot be opened as a stream on this system";
    }
    OutputBuffer rows;
    RunState state;
    ChunkedDecoder chunked([] { return MakeFrameWriter(OutputFormat::Csv, {}); });
    EXPECT_NE(chunked.Decode(dir.get(), ".", state, rows).error, 0);
    EXPECT_EQ(rows.Text(), "");
    EXPECT_EQ(
        chunked.Decode(StreamHolding(testing_support::MixedLog(5)).get(), "-", state, rows).error,
        0);
    EXPECT_EQ(state.frames, 5u) << "the decoder goes on after a failed input";
}

}  // namespace
}  // namespace selvano::cli
