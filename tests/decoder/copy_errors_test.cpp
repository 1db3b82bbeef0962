/*
 * Checks how decoding marks a frame record's fields as suspect. A field is marked when it holds
 * characters that are not the digits it needs, or when it was heard below the confidence
 * threshold; the suspect note quotes the field as received. Decoded fills a record the way a
 * decode pass does, and the mask strings read channel 8 first. FrameLineConfidence is checked for
 * how it maps per-byte confidences onto the 25 characters of a normalised frame line;
 * MarkHeardUncertainly then uses those values to add marks. A record's marks last only until its
 * next decode.
 */
#include "decoder/copy_errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/reference_frame.h"
#include "decoder/frame_line.h"
#include "decoder/heard_uncertainty.h"

namespace selvano {
namespace {

const std::string& kFrame = testing_support::kReferenceFrame;

using testing_support::FrameWith;

// The resistance starts at 0 and is thrown away, so each record is decoded without a value carried
// over from another.
FrameRecord Decoded(const std::string& line) {
    FrameRecord record;
    record.RawText = line;
    double ohms = 0.0;
    DecodeFrameLine(line, record, ohms);
    return record;
}

struct SuspectCase {
    const char* what;
    std::string line;
    // bitset::to_string prints the highest bit first: the leftmost character is channel 8
    // (counter) and the rightmost is channel 0 (data type).
    std::string suspect;  // SlotMask as bits, channel 8 first
};

void PrintTo(const SuspectCase& c, std::ostream* os) {
    *os << c.what;
}

class SuspectFieldsOf : public testing::TestWithParam<SuspectCase> {};

TEST_P(SuspectFieldsOf, MarksFieldsWithCharactersThatAreNoDigits) {
    EXPECT_EQ(Decoded(GetParam().line).suspect.Mask().to_string(), GetParam().suspect);
}

// Channels follow the field order: data type 0 at position 4, mode 1, voltage 2, current 3 at 8-9,
// thermistor 4, time 5 at 12-19, fuse 6 at 20, status 7 at 21 and counter 8 at 22-23. Positions
// 1-3 and 24-25 belong to no field, so letters there mark nothing. In the non-ASCII case the
// two-byte é takes the place of the fuse digit.
INSTANTIATE_TEST_SUITE_P(
    Fields, SuspectFieldsOf,
    testing::Values(
        SuspectCase{"clean frame", kFrame, "000000000"},
        SuspectCase{"unread characters do not count", FrameWith(1, "TTT").replace(23, 2, "NN"),
                    "000000000"},
        SuspectCase{"letter as data type", FrameWith(4, "A"), "000000001"},
        SuspectCase{"hex letter as mode is no decimal digit", FrameWith(5, "F"), "000000010"},
        SuspectCase{"T in the current", FrameWith(8, "8T"), "000001000"},
        SuspectCase{"lower-case hex digits are digits", FrameWith(10, "ab"), "000000000"},
        SuspectCase{"marker inside the time field", FrameWith(12, "0X001234"), "000100000"},
        SuspectCase{"O for 0 in the counter", FrameWith(22, "O1"), "100000000"},
        SuspectCase{"non-ASCII character in the fuse",
                    "00001CC80800001E240\xC3\xA9"
                    "F0A00",
                    "001000000"},
        SuspectCase{"tab in the status", FrameWith(21, "\t"), "010000000"}));

TEST(SuspectNote, QuotesTheFieldAsReceived) {
    // Index 3 is the current, matching channel 3. The note names the kind the field needs: a
    // two-character hexadecimal number, a single hexadecimal digit, or a decimal digit.
    const FrameField& current = kFrameFields[3];
    EXPECT_EQ(SuspectNote(Decoded(FrameWith(8, "8T")), current),
              "received \"8T\", not a hexadecimal number");
    EXPECT_EQ(SuspectNote(Decoded(kFrame), current), std::nullopt);
    EXPECT_EQ(SuspectNote(Decoded(FrameWith(4, "A")), kFrameFields[0]),
              "received \"A\", not a decimal digit");
    EXPECT_EQ(SuspectNote(Decoded(FrameWith(20, "N")), kFrameFields[6]),
              "received \"N\", not a hexadecimal digit");
    // The fuse holds the two bytes of é, and the note quotes both bytes as one character.
    EXPECT_EQ(SuspectNote(Decoded("00001CC80800001E240\xC3\xA9"
                                  "F0A00"),
                          kFrameFields[6]),
              "received \"\xC3\xA9\", not a hexadecimal digit");
}

// The suspect marks for 8T from the first decode are cleared by the clean decode into the same
// record.
TEST(SuspectFields, AreReplacedByEachDecodeOfTheRecord) {
    FrameRecord record = Decoded(FrameWith(8, "8T"));
    double ohms = 0.0;
    DecodeFrameLine(kFrame, record, ohms);
    EXPECT_TRUE(record.suspect.Mask().none());
}

struct ConfidenceCase {
    const char* what;
    std::string line;
    // The count of confidences given, one for each byte of line including spaces; it must match
    // the byte count for the line to be accepted.
    std::size_t confidences;  // given, one per byte
    bool matches;
};

void PrintTo(const ConfidenceCase& c, std::ostream* os) {
    *os << c.what;
}

class FrameLineConfidenceOf : public testing::TestWithParam<ConfidenceCase> {};

TEST_P(FrameLineConfidenceOf, KeepsOnePerCharacterOfTheNormalisedLine) {
    const ConfidenceCase& c = GetParam();
    std::vector<float> confidence(c.confidences);
    for (std::size_t i = 0; i < confidence.size(); ++i) {
        // Spaces get 1.0 and every other byte i/100, so each kept value shows which byte it came
        // from.
        confidence[i] = c.line[i] == ' ' ? 1.0F : static_cast<float>(i) / 100;
    }
    const auto normalised = FrameLineConfidence(c.line, confidence);
    ASSERT_EQ(normalised.has_value(), c.matches);
    if (c.matches) {
        ASSERT_EQ(normalised->size(), 25u);
        // The last byte of the line is the last kept character: in the spaced case byte 26 of 27,
        // so 0.26.
        EXPECT_FLOAT_EQ(normalised->back(), static_cast<float>(c.line.size() - 1) / 100);
    }
}

// 24 values for 25 bytes fail. The two-byte é with 26 values fails as well, although the decoder
// accepts such a line.
INSTANTIATE_TEST_SUITE_P(
    Lines, FrameLineConfidenceOf,
    testing::Values(ConfidenceCase{"frame as heard", kFrame, 25, true},
                    ConfidenceCase{"spaces dropped", "00001 CC808 00001E2401F0A00", 27, true},
                    ConfidenceCase{"a confidence missing", kFrame, 24, false},
                    ConfidenceCase{"not a frame line", "HK DE SELVANO2", 14, false},
                    ConfidenceCase{"non-ASCII character", "\xC3\xA9" + kFrame.substr(1), 26,
                                   false}));

TEST(MarkHeardUncertainly, MarksFieldsBelowTheThresholdAndKeepsLetters) {
    // The time field holds O for 0, so it is already suspect as NotADigit.
    FrameRecord record = Decoded(testing_support::FrameWith(12, "0O01E240"));
    std::vector<float> confidence(25, 0.9F);
    confidence[8] = 0.3F;                   // current, position 9
    confidence[12] = 0.1F;                  // time, which holds a letter anyway
    // Marking is strictly below kUncertainConfidence, so the status stays unmarked.
    confidence[20] = kUncertainConfidence;  // status: at the threshold is sure enough
    MarkHeardUncertainly(record, confidence);

    // Bits 3 (current) and 5 (time). The time keeps its NotADigit reason despite its low
    // confidence; only the current is marked HeardUncertainly.
    EXPECT_EQ(record.suspect.Mask().to_string(), "000101000");
    EXPECT_EQ(record.suspect.Reason(3), SuspectReason::HeardUncertainly);
    EXPECT_EQ(record.suspect.Reason(5), SuspectReason::NotADigit);
    // The note quotes the field text and shows confidence 0.3 as 30 %.
    EXPECT_EQ(SuspectNote(record, kFrameFields[3]), R"(heard uncertainly ("80", 30 %))");
}

}  // namespace
}  // namespace selvano
