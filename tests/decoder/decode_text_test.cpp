/*
 * Checks DecodeText, which splits text into lines at CR LF, takes a line as a frame when it has 25
 * characters after its spaces are dropped, and numbers those frames from 1 into a TelemetryState.
 * The tests also pin down what survives from one decode into the same state: slots beyond the new
 * count, field values that fail to decode, and the last thermistor resistance. They cover the
 * store's limit of 300 frames too, keeping either the first or, with FramesKept::Newest, the
 * newest frames. Counter reads channel 8 of a stored frame, so FrameWithCounter lines tell which
 * input line ended up in which slot.
 */
#include "decoder/decode_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>
#include "common/reference_frame.h"

namespace selvano {
namespace {

const std::string& kFrameA = testing_support::kReferenceFrame;  // data type 0, counter 10
const std::string kFrameB = "00072FF40400000064200FF00";  // data type 7, thermistor 40, counter 255

// Every line, the last included, ends in CR LF, the break the decoder splits on.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// A frame line whose abnormality counter (characters 22-23) is n.
std::string FrameWithCounter(int n) {
    // The counter occupies 0-based indices 21 and 22; for example n = 300 % 256 = 44 gives "2C".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line = kFrameA;
    line[21] = kHex[(n >> 4) & 0xF];
    line[22] = kHex[n & 0xF];
    return line;
}

double Counter(const TelemetryState& state, int frame) {
    // Find is 1-based, and index 8 is the counter channel.
    return state.Frames.Find(frame)->Value[8];
}

TEST(DecodeText, EmptyTextFindsNoFrames) {
    TelemetryState state;
    state.FrameCount = 4;
    EXPECT_EQ(DecodeText("", state).frameLinesFound, 0);
    // The count is reset to 0 even when no frame is found.
    EXPECT_EQ(state.FrameCount, 0);
}

TEST(DecodeText, LinesEndingInCrLfGiveOneFrameEach) {
    TelemetryState state;
    DecodeText(Lines({kFrameA, kFrameB}), state);
    ASSERT_EQ(state.FrameCount, 2);
    EXPECT_EQ(state.Frames.Find(1)->RawText, kFrameA);
    EXPECT_EQ(state.Frames.Find(2)->RawText, kFrameB);
    EXPECT_EQ(Counter(state, 2), 255.0);
}

TEST(DecodeText, OtherLinesNeitherCountNorBreakTheNumbering) {
    TelemetryState state;
    // Empty lines and chat are skipped, and only frame lines take numbers, so kFrameB is frame 2.
    DecodeText(Lines({"de SELVANO2 hk", "", kFrameA, "qrm", "", kFrameB}), state);
    ASSERT_EQ(state.FrameCount, 2);
    EXPECT_EQ(state.Frames.Find(1)->RawText, kFrameA);
    EXPECT_EQ(state.Frames.Find(2)->RawText, kFrameB);
}

struct LineCase {
    const char* what;
    std::string text;
    int frames;
    std::string raw;  // the stored frame line, when one is found
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.what;
}

class FrameLineSelection : public testing::TestWithParam<LineCase> {};

TEST_P(FrameLineSelection, FindsTheExpectedFrames) {
    const LineCase& c = GetParam();
    TelemetryState state;
    EXPECT_EQ(DecodeText(c.text, state).frameLinesFound, c.frames);
    EXPECT_EQ(state.FrameCount, c.frames);
    if (c.frames == 1) {
        EXPECT_EQ(state.Frames.Find(1)->RawText, c.raw);
    }
}

// A lone LF does not split, so two frames joined by it make one 51-character line. A tab, a lone
// CR and a two-byte é each count as one character toward 25. Only a to z are upper-cased, and é is
// stored unchanged. Twenty-five spaces drop to nothing.
INSTANTIATE_TEST_SUITE_P(
    Lines, FrameLineSelection,
    testing::Values(LineCase{"lower case with spaces between groups",
                             "00001 cc8080 0001e240 1f0a00", 1, kFrameA},
                    LineCase{"24 characters", kFrameA.substr(1), 0, ""},
                    LineCase{"26 characters", kFrameA + "0", 0, ""},
                    LineCase{"tab counted as a character", "\t" + kFrameA.substr(1), 1,
                             "\t" + kFrameA.substr(1)},
                    LineCase{"tab on top of 25 characters", kFrameA + "\t", 0, ""},
                    LineCase{"lines joined by LF alone are one line", kFrameA + "\n" + kFrameB, 0,
                             ""},
                    LineCase{"lone CR stays inside its line", "\r" + kFrameA.substr(1), 1,
                             "\r" + kFrameA.substr(1)},
                    LineCase{"non-ASCII character counts once", "\xC3\xA9" + kFrameA.substr(1), 1,
                             "\xC3\xA9" + kFrameA.substr(1)},
                    LineCase{"only letters a to z are upper-cased",
                             "\xC3\xA9"
                             "abcdefghijklmnopqrstuvwx",
                             1,
                             "\xC3\xA9"
                             "ABCDEFGHIJKLMNOPQRSTUVWX"},
                    LineCase{"spaces only", "                         ", 0, ""}),
    [](const testing::TestParamInfo<LineCase>& info) {
        // gtest parameter names may hold only letters, digits and underscores, so every other
        // character of the description becomes _.
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

TEST(DecodeText, ShorterTextLeavesTheOlderFramesBeyondTheCount) {
    TelemetryState state;
    DecodeText(Lines({FrameWithCounter(1), FrameWithCounter(2), FrameWithCounter(3),
                      FrameWithCounter(4), FrameWithCounter(5)}),
               state);
    // The second decode overwrites slots 1 to 3 and sets the count to 3; slots 4 and 5 keep
    // counters 4 and 5 from the first decode.
    DecodeText(Lines({FrameWithCounter(11), FrameWithCounter(12), FrameWithCounter(13)}), state);
    EXPECT_EQ(state.FrameCount, 3);
    EXPECT_EQ(Counter(state, 3), 13.0);
    EXPECT_EQ(Counter(state, 4), 4.0);
    EXPECT_EQ(Counter(state, 5), 5.0);
}

TEST(DecodeText, FailedFieldKeepsWhatTheSameFrameHeldInTheDecodeBefore) {
    TelemetryState state;
    DecodeText(kFrameB, state);  // data type 7
    std::string edited = kFrameB;
    edited[3] = 'A';
    // 'A' fails as a data type, so the 7 from the decode before stays while RawText takes the
    // edited line.
    DecodeText(edited, state);
    EXPECT_EQ(state.Frames.Find(1)->Value[0], 7.0);
    EXPECT_EQ(state.Frames.Find(1)->RawText, edited);
}

TEST(DecodeText, ThermistorResistanceCarriesOverToTheNextDecode) {
    TelemetryState state;
    DecodeText(kFrameA, state);  // thermistor reading 80
    const double temperature = state.Frames.Find(1)->Value[4];
    std::string fullScale = kFrameB;
    fullScale.replace(9, 2, "FF");
    // Frame 1 now reads 0x40 (49.32 °C), and the FF of frame 2 reuses that resistance, so both
    // frames show the same temperature.
    DecodeText(Lines({kFrameB, fullScale}), state);  // 40, then FF
    EXPECT_NE(state.Frames.Find(1)->Value[4], temperature);
    EXPECT_EQ(state.Frames.Find(2)->Value[4], state.Frames.Find(1)->Value[4]);
    // The resistance is kept in the state, so an FF opening a new decode takes the last one from
    // the previous decode.
    DecodeText(fullScale, state);
    EXPECT_NEAR(state.Frames.Find(1)->Value[4], 49.32, 0.01);  // from the 40 decoded before
}

// By default the first 300 lines are kept and the last two are dropped; frame 300 has counter 300
// % 256 = 44.
TEST(DecodeText, StoresTheFirst300FramesAndCountsAllFrameLines) {
    std::vector<std::string> lines;
    for (int n = 1; n <= 302; ++n) {
        lines.push_back(FrameWithCounter(n % 256));
    }
    TelemetryState state;
    const DecodeSummary summary = DecodeText(Lines(lines), state);
    EXPECT_EQ(summary.frameLinesFound, 302);
    EXPECT_TRUE(summary.Truncated());
    EXPECT_EQ(state.FrameCount, DecodedFrameStore::kCapacity);
    EXPECT_EQ(Counter(state, 300), 300 % 256);
}

// Newest skips the two oldest frames, so slot 1 holds original frame 3 (counter 3) and slot 300
// holds frame 302 (302 % 256 = 46).
TEST(DecodeText, KeepsTheNewest300FramesOfAGrowingText) {
    std::vector<std::string> lines;
    for (int n = 1; n <= 302; ++n) {
        lines.push_back(FrameWithCounter(n % 256));
        lines.push_back("noise between frames");
    }
    TelemetryState state;
    const DecodeSummary summary = DecodeText(Lines(lines), state, FramesKept::Newest);
    EXPECT_EQ(summary.frameLinesFound, 302);
    EXPECT_EQ(summary.frameLinesSkipped, 2);
    EXPECT_TRUE(summary.Truncated());
    ASSERT_EQ(state.FrameCount, DecodedFrameStore::kCapacity);
    EXPECT_EQ(Counter(state, 1), 3);
    EXPECT_EQ(Counter(state, 300), 302 % 256);

    // Fewer frames than the store holds: all of them, as for a text read whole.
    const DecodeSummary few = DecodeText(Lines({kFrameB}), state, FramesKept::Newest);
    EXPECT_EQ(few.frameLinesSkipped, 0);
    EXPECT_EQ(state.FrameCount, 1);
    EXPECT_EQ(state.Frames.Find(1)->RawText, kFrameB);
}

// With 40001 lines, more than a signed 16-bit index can reach (32767), the frame on the last line
// must still be found.
TEST(DecodeText, ManyMoreLinesThanASixteenBitIndexHolds) {
    std::string text;
    for (int n = 0; n < 40000; ++n) {
        text += "noise\r\n";
    }
    text += kFrameB;
    TelemetryState state;
    EXPECT_EQ(DecodeText(text, state).frameLinesFound, 1);
    EXPECT_EQ(state.Frames.Find(1)->RawText, kFrameB);
}

// Valid slots are 1 to 300, even in an empty store; 0 and 301 give nullptr.
TEST(DecodedFrameStore, FindsOnlyFramesOneTo300) {
    DecodedFrameStore store;
    EXPECT_EQ(store.Find(0), nullptr);
    EXPECT_NE(store.Find(1), nullptr);
    EXPECT_NE(store.Find(300), nullptr);
    EXPECT_EQ(store.Find(301), nullptr);
}

}  // namespace
}  // namespace selvano
