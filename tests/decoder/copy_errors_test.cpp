#include "decoder/copy_errors.h"

#include <gtest/gtest.h>

#include <string>

#include "common/reference_frame.h"
#include "decoder/frame_line.h"

namespace selvano {
namespace {

const std::string& kFrame = testing_support::kReferenceFrame;

using testing_support::FrameWith;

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
    std::string suspect;  // SlotMask as bits, channel 8 first
};

void PrintTo(const SuspectCase& c, std::ostream* os) {
    *os << c.what;
}

class SuspectFieldsOf : public testing::TestWithParam<SuspectCase> {};

TEST_P(SuspectFieldsOf, MarksFieldsWithCharactersThatAreNoDigits) {
    EXPECT_EQ(Decoded(GetParam().line).suspect.Mask().to_string(), GetParam().suspect);
}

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
    const FrameField& current = kFrameFields[3];
    EXPECT_EQ(SuspectNote(Decoded(FrameWith(8, "8T")), current),
              "received \"8T\", not a hexadecimal number");
    EXPECT_EQ(SuspectNote(Decoded(kFrame), current), std::nullopt);
    EXPECT_EQ(SuspectNote(Decoded(FrameWith(4, "A")), kFrameFields[0]),
              "received \"A\", not a decimal digit");
    EXPECT_EQ(SuspectNote(Decoded(FrameWith(20, "N")), kFrameFields[6]),
              "received \"N\", not a hexadecimal digit");
    EXPECT_EQ(SuspectNote(Decoded("00001CC80800001E240\xC3\xA9"
                                  "F0A00"),
                          kFrameFields[6]),
              "received \"\xC3\xA9\", not a hexadecimal digit");
}

TEST(SuspectFields, AreReplacedByEachDecodeOfTheRecord) {
    FrameRecord record = Decoded(FrameWith(8, "8T"));
    double ohms = 0.0;
    DecodeFrameLine(kFrame, record, ohms);
    EXPECT_TRUE(record.suspect.Mask().none());
}

}  // namespace
}  // namespace selvano
