// Rows of plain frame lines written from tables read exactly as the writers' own rows of
// the decoded frames.
#include "records/plain_frame_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/reference_frame.h"
#include "records/log_decoder.h"

namespace selvano {
namespace {

using testing_support::FrameWith;

constexpr OutputFormat kFormats[] = {OutputFormat::Csv, OutputFormat::Json, OutputFormat::Table};

// Every reading of every field in turn, each thermistor reading followed by an FF that
// reuses its resistance, and letters in every field.
std::vector<std::string> EveryReading() {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::vector<std::string> lines;
    for (const FrameField& field : kFrameFields) {
        for (int value = 0; value < 256; ++value) {
            std::string text{kHex[value >> 4], kHex[value & 0xF]};
            if (field.length == 1) {
                text = std::string(1, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[value % 36]);
            } else if (field.length > 2) {
                text = std::string(6, kHex[value & 0xF]) + text;
            }
            lines.push_back(FrameWith(field.first, text));
            if (field.conversion == Conversion::Thermistor) {
                lines.push_back(FrameWith(field.first, "FF"));
            }
        }
        for (const char* damage : {"T", "0X", "N7", "7O"}) {
            const std::string text = std::string(damage).substr(0, std::size_t(field.length));
            lines.push_back(FrameWith(field.first + field.length - int(text.size()), text));
        }
    }
    lines.push_back(FrameWith(12, "FFFFFFFF"));
    lines.push_back(FrameWith(12, "80000000"));
    lines.push_back(FrameWith(12, "7FFFFFFF"));
    return lines;
}

TEST(PlainFrameRows, WriteWhatTheWriterWritesForEveryReading) {
    const std::vector<std::string> lines = EveryReading();
    for (const OutputFormat format : kFormats) {
        SCOPED_TRACE(static_cast<int>(format));
        const std::vector<std::string> names{"a.log", "b,\"c\".log"};
        OutputBuffer expected;
        const auto writer = MakeFrameWriter(format, names);
        LogDecoder decoder(*writer, expected);
        const auto tableWriter = MakeFrameWriter(format, names);
        PlainFrameRows rows(*tableWriter);
        std::string written;
        RunState state;
        std::uint64_t lineNumber = 0;
        for (const std::string& line : lines) {
            ASSERT_TRUE(PlainFrameRows::Takes(line)) << line;
            const std::string& name = names[lineNumber % 2];
            decoder.DecodeLine(line, name, ++lineNumber);
            rows.Append(written, name, lineNumber, ++state.frames, line, state.thermistorOhms);
            EXPECT_EQ(state.thermistorOhms, decoder.State().thermistorOhms);
        }
        EXPECT_EQ(written, expected.Text());
    }
}

TEST(PlainFrameRows, TakeOnlyLinesThatAreTheirOwnFrameLineAndNeedNoEscaping) {
    const std::string& frame = testing_support::kReferenceFrame;
    EXPECT_TRUE(PlainFrameRows::Takes(frame));
    EXPECT_TRUE(PlainFrameRows::Takes("SELTNOXZ" + frame.substr(8)));
    for (const std::string& line :
         {frame.substr(1), frame + "0", FrameWith(3, "a"), FrameWith(3, " "), FrameWith(3, ","),
          FrameWith(3, "\""), FrameWith(3, "\r"), FrameWith(3, "-"), FrameWith(3, "\xC3")}) {
        EXPECT_FALSE(PlainFrameRows::Takes(line)) << line;
    }
}

}  // namespace
}  // namespace selvano
