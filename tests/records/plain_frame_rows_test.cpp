// Rows of plain frame lines written from tables read exactly as the writers' own rows of
// the decoded frames.
#include "records/plain_frame_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/reference_frame.h"
#include "records/log_decoder.h"

namespace selvano {
namespace {

using testing_support::FrameWith;

// Every test here runs once per format, since PlainFrameRows must match each writer byte for byte.
constexpr OutputFormat kFormats[] = {OutputFormat::Csv, OutputFormat::Json, OutputFormat::Table};

// Every reading of every field in turn, each thermistor reading followed by an FF that
// reuses its resistance, and letters in every field.
std::vector<std::string> EveryReading() {
    // For each field, all 256 values are tried. Two-character fields get two hex digits.
    // One-character fields get one of 36 digits and capitals. Longer fields get six copies of the
    // low hex digit before the two, e.g. value 0x3A gives "AAAAAA3A".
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
            // A thermistor reading is followed by FF, which reuses its resistance. The test then
            // checks that the resistance tracked by Append stays equal to the decoder's.
            if (field.conversion == Conversion::Thermistor) {
                lines.push_back(FrameWith(field.first, "FF"));
            }
        }
        // Damaged readings are cut to the field's length and placed flush with the field's end,
        // e.g. "0X" in a one-character field becomes "0" at the field's first position.
        for (const char* damage : {"T", "0X", "N7", "7O"}) {
            const std::string text = std::string(damage).substr(0, std::size_t(field.length));
            lines.push_back(FrameWith(field.first + field.length - int(text.size()), text));
        }
    }
    // At position 12: all ones, the lowest and the highest signed 32-bit values.
    lines.push_back(FrameWith(12, "FFFFFFFF"));
    lines.push_back(FrameWith(12, "80000000"));
    lines.push_back(FrameWith(12, "7FFFFFFF"));
    return lines;
}

TEST(PlainFrameRows, WriteWhatTheWriterWritesForEveryReading) {
    const std::vector<std::string> lines = EveryReading();
    for (const OutputFormat format : kFormats) {
        SCOPED_TRACE(static_cast<int>(format));
        // The second name holds a comma and quotes, so the file column must be escaped exactly as
        // the writer escapes it. Lines alternate between the two names.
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
            // Append takes its frame number from the caller's running count and updates the
            // resistance it is given, as the decoder's RunState does.
            rows.Append(written, name, lineNumber, ++state.frames, line, state.thermistorOhms);
            EXPECT_EQ(state.thermistorOhms, decoder.State().thermistorOhms);
        }
        EXPECT_EQ(written, expected.Text());
    }
}

// Rows of the reference frame at (line, frame) numbers one after another, and the rows the
// writer itself writes for them, one output each.
struct NumberedRows {
    std::string plain;
    std::string written;
};

// Before each line, the decoder's frame count is set to one less than the wanted frame, so the
// decoder numbers the frame as given. PlainFrameRows takes the numbers directly.
NumberedRows RowsNumbered(OutputFormat format, const std::vector<std::string>& names,
                          const std::vector<std::pair<std::uint64_t, std::uint64_t>>& numbers) {
    NumberedRows rows;
    OutputBuffer expected;
    const auto writer = MakeFrameWriter(format, names);
    LogDecoder decoder(*writer, expected);
    const auto tableWriter = MakeFrameWriter(format, names);
    PlainFrameRows plainRows(*tableWriter);
    double ohms = 0.0;
    for (const auto& [line, frame] : numbers) {
        decoder.State().frames = frame - 1;
        decoder.DecodeLine(testing_support::kReferenceFrame, names.front(), line);
        plainRows.Append(rows.plain, names.front(), line, frame, testing_support::kReferenceFrame,
                         ohms);
    }
    rows.written = expected.Text();
    return rows;
}

// The largest line number is the top of std::uint64_t, 18446744073709551615.
TEST(PlainFrameRows, NumbersThatGainOrLoseADigitReadAsTheWritersOwn) {
    // Counted on by one across 9, 99, 999999 and 9999999 (past the table's column width),
    // line and frame numbers crossing apart, then jumps that change the length both ways.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> numbers{
        {8, 8},
        {9, 9},
        {10, 10},
        {11, 11},
        {98, 97},
        {99, 98},
        {100, 99},
        {101, 100},
        {999998, 999999},
        {999999, 1000000},
        {1000000, 1000001},
        {9999999, 9999999},
        {10000000, 10000000},
        {10000001, 10000001},
        {12, 3},
        {99999, 4},
        {100000, 5},
        {7, 6},
        {9999999999999999999u, 9999999999999999999u},
        {18446744073709551615u, 8},
        {9, 9},
    };
    for (const OutputFormat format : kFormats) {
        // Each format runs with one file name and with two.
        for (const std::vector<std::string>& names :
             {std::vector<std::string>{"pass.log"}, {"pass.log", "other pass.log"}}) {
            SCOPED_TRACE(static_cast<int>(format));
            const NumberedRows rows = RowsNumbered(format, names, numbers);
            EXPECT_EQ(rows.plain, rows.written);
        }
    }
}

TEST(PlainFrameRows, TimesOfEveryLengthReadAsTheWritersOwn) {
    // 1, 12, ..., 1234567890 and 9, 99, ..., 999999999, and as many negative ones.
    std::vector<std::int32_t> times;
    // At 10 digits, rising becomes 1234567890 and is kept, while 9999999999 and 10000000000 fall
    // outside int32 and are dropped.
    std::int64_t rising = 0;
    std::int64_t nines = 0;
    for (int digits = 1; digits <= 10; ++digits) {
        rising = rising * 10 + digits % 10;
        nines = nines * 10 + 9;
        for (const std::int64_t time : {rising, nines, nines + 1, -rising, -nines}) {
            if (time >= INT32_MIN && time <= INT32_MAX) {
                times.push_back(static_cast<std::int32_t>(time));
            }
        }
    }
    // INT32_MIN is added on its own, because -nines never reaches it.
    times.push_back(INT32_MIN);
    std::vector<std::string> lines;
    for (const std::int32_t time : times) {
        char hex[9];
        // Each time is written as its 32-bit two's-complement pattern in eight capital hex digits,
        // e.g. -1 gives FFFFFFFF.
        std::snprintf(hex, sizeof hex, "%08X", static_cast<std::uint32_t>(time));
        lines.push_back(FrameWith(12, hex));
    }
    for (const OutputFormat format : kFormats) {
        SCOPED_TRACE(static_cast<int>(format));
        OutputBuffer expected;
        const auto writer = MakeFrameWriter(format, {"pass.log"});
        LogDecoder decoder(*writer, expected);
        const auto tableWriter = MakeFrameWriter(format, {"pass.log"});
        PlainFrameRows rows(*tableWriter);
        std::string written;
        RunState state;
        for (const std::string& line : lines) {
            // Line and frame numbers run together, starting from 1.
            decoder.DecodeLine(line, "pass.log", state.frames + 1);
            rows.Append(written, "pass.log", state.frames + 1, state.frames + 1, line,
                        state.thermistorOhms);
            ++state.frames;
        }
        EXPECT_EQ(written, expected.Text());
    }
}

// Takes accepts only a line that is exactly a frame line. A line one byte shorter or longer is
// refused, as is one with a lowercase letter, space, comma, quote, CR, minus or a non-ASCII lead
// byte.
TEST(PlainFrameRows, TakeOnlyLinesThatAreTheirOwnFrameLineAndNeedNoEscaping) {
    const std::string& frame = testing_support::kReferenceFrame;
    EXPECT_TRUE(PlainFrameRows::Takes(frame));
    // Capitals in the first eight characters are still taken.
    EXPECT_TRUE(PlainFrameRows::Takes("SELTNOXZ" + frame.substr(8)));
    for (const std::string& line :
         {frame.substr(1), frame + "0", FrameWith(3, "a"), FrameWith(3, " "), FrameWith(3, ","),
          FrameWith(3, "\""), FrameWith(3, "\r"), FrameWith(3, "-"), FrameWith(3, "\xC3")}) {
        EXPECT_FALSE(PlainFrameRows::Takes(line)) << line;
    }
}

TEST(PlainFrameRows, TakeEveryDigitAndCapitalAndNoOtherByteAnywhereInTheLine) {
    // All 256 byte values are tried at each of these positions, and only 0-9 and A-Z may be taken.
    for (const int position : {1, 8, 9, 16, 17, 18, 24, 25}) {
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
            EXPECT_EQ(PlainFrameRows::Takes(FrameWith(position, std::string(1, c))), plain)
                << "byte " << byte << " at " << position;
        }
    }
    // A line of the right length containing no plain byte at all is refused.
    EXPECT_FALSE(PlainFrameRows::Takes(std::string(25, '\xFF')));
}

}  // namespace
}  // namespace selvano
