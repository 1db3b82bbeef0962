/*
 * Checks DecodeFrameLine, which reads one frame line into the Value slots of a FrameRecord and
 * returns a SlotMask of the slots it wrote. The thermistor resistance is carried from frame to
 * frame through the ohms argument. The shared reference frame is the well-formed case. FrameWith
 * is given a field's first character and new text, so each case changes one field. Unreadable
 * digits leave both the slot and its mask bit alone. Full-scale and zero thermistor readings get
 * their own rules. Positions are counted in characters, not bytes.
 */
#include "decoder/frame_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include "common/reference_frame.h"

namespace selvano {
namespace {

const std::string& kFrame = testing_support::kReferenceFrame;

using testing_support::FrameWith;

// The well-formed frame must return this mask, and a frame with two unreadable fields reports 7
// bits, so the mask holds exactly one bit for each of the nine channels.
SlotMask AllSlots() {
    return SlotMask().set();
}

TEST(DecodeFrameLine, DecodesEveryChannelOfAWellFormedFrame) {
    FrameRecord record;
    double ohms = 0.0;
    EXPECT_EQ(DecodeFrameLine(kFrame, record, ohms), AllSlots());
    EXPECT_EQ(record.Value[0], 0.0);
    EXPECT_EQ(record.Value[1], 1.0);
    EXPECT_EQ(record.Value[2], 4.0);
    // The current byte 0x80 = 128 gives 8.17 mA. The field cases below give 0 → -2083.33 and 0xCC
    // = 204 → 1250, so each step of the byte adds about 16.34 mA.
    EXPECT_NEAR(record.Value[3], 8.16993, 1e-5);
    // The resistance worked out from the thermistor field comes back through ohms, which started
    // at zero.
    EXPECT_NEAR(ohms, 100787.40, 0.01);
    EXPECT_NEAR(record.Value[4], 24.8976, 1e-4);
    EXPECT_EQ(record.Value[5], 123456.0);
    EXPECT_EQ(record.Value[6], 1.0);
    EXPECT_EQ(record.Value[7], 15.0);
    EXPECT_EQ(record.Value[8], 10.0);
    // Slots past the nine channels are never written and keep the record's starting zero.
    for (int slot = kChannelCount; slot < kValueSlots; ++slot) {
        EXPECT_EQ(record.Value[static_cast<std::size_t>(slot)], 0.0);
    }
}

TEST(DecodeFrameLine, FailedDigitKeepsTheSlotAndIsNotReported) {
    FrameRecord record;
    record.Value[0] = 7.0;
    record.Value[1] = 2.0;
    double ohms = 0.0;
    // 'A' and 'T' land in the one-character data-type and mode fields. Neither is read as a digit
    // there, so both slots keep their earlier values and only the other seven bits are set.
    const SlotMask written = DecodeFrameLine(FrameWith(4, "AT"), record, ohms);
    EXPECT_EQ(record.Value[0], 7.0);
    EXPECT_EQ(record.Value[1], 2.0);
    EXPECT_FALSE(written.test(0));
    EXPECT_FALSE(written.test(1));
    EXPECT_EQ(written.count(), 7u);
}

TEST(DecodeFrameLine, FullScaleThermistorReusesTheResistanceOfTheFrameBefore) {
    FrameRecord first;
    FrameRecord second;
    double ohms = 0.0;
    DecodeFrameLine(kFrame, first, ohms);
    const double ohmsAfterFirst = ohms;
    // A full-scale "FF" thermistor reading still writes slot 4, using the resistance left by the
    // earlier frame, so ohms and the temperature both repeat.
    EXPECT_TRUE(DecodeFrameLine(FrameWith(10, "FF"), second, ohms).test(4));
    EXPECT_EQ(ohms, ohmsAfterFirst);
    EXPECT_EQ(second.Value[4], first.Value[4]);
}

TEST(DecodeFrameLine, FullScaleThermistorWithoutEarlierResistanceWritesNoTemperature) {
    FrameRecord record;
    record.Value[4] = -12.5;
    double ohms = 0.0;
    // With ohms still zero there is no earlier resistance to reuse, so slot 4 is not written.
    EXPECT_FALSE(DecodeFrameLine(FrameWith(10, "FF"), record, ohms).test(4));
    EXPECT_EQ(record.Value[4], -12.5);
    EXPECT_EQ(ohms, 0.0);
}

TEST(DecodeFrameLine, ZeroThermistorReadingStoresZeroOhmsAndKeepsTheTemperature) {
    FrameRecord record;
    record.Value[4] = 30.0;
    double ohms = 5000.0;
    // A zero reading stores zero ohms but no temperature, so a full-scale frame after it would
    // also find no resistance to reuse.
    EXPECT_FALSE(DecodeFrameLine(FrameWith(10, "00"), record, ohms).test(4));
    EXPECT_EQ(ohms, 0.0);
    EXPECT_EQ(record.Value[4], 30.0);
}

// first is the field's first character, text is what FrameWith puts there, and slot is where the
// value must appear.
struct FieldCase {
    const char* what;
    int first;
    std::string text;
    int slot;
    double expected;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.what;
}

class FieldReading : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldReading, StoresTheExpectedValue) {
    const FieldCase& c = GetParam();
    FrameRecord record;
    // The -99 preset makes an expected 0.0 prove a real write, not the record's starting zero.
    record.Value[static_cast<std::size_t>(c.slot)] = -99.0;
    double ohms = 0.0;
    EXPECT_TRUE(DecodeFrameLine(FrameWith(c.first, c.text), record, ohms).test(c.slot));
    EXPECT_NEAR(record.Value[static_cast<std::size_t>(c.slot)], c.expected, 1e-4);
}

// Examples: "0X001234" is read past its marker as 0x1234 = 4660. "0O01E498" stops at the letter O
// after one 0 and gives 0. "8T" reads only the 8. Unlike the data-type field, the fuse field still
// writes 0 for a letter.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldReading,
    testing::Values(FieldCase{"data type digit", 4, "7", 0, 7.0},
                    FieldCase{"voltage full scale", 6, "FF", 2, 5.0},
                    FieldCase{"voltage zero", 6, "00", 2, 0.0},
                    FieldCase{"voltage with marker only", 6, "0X", 2, 0.0},
                    FieldCase{"current zero", 8, "00", 3, -2083.3333},
                    FieldCase{"current CC", 8, "CC", 3, 1250.0},
                    FieldCase{"current copy error reads up to the letter", 8, "8T", 3, -1952.6144},
                    FieldCase{"time with marker inside the field", 12, "0X001234", 5, 4660.0},
                    FieldCase{"time above 2^31 is negative", 12, "FFFFFFFF", 5, -1.0},
                    FieldCase{"time with a copy error", 12, "0O01E498", 5, 0.0},
                    FieldCase{"fuse letter that is no digit", 20, "T", 6, 0.0},
                    FieldCase{"status", 21, "A", 7, 10.0},
                    FieldCase{"counter full", 22, "FF", 8, 255.0}),
    [](const testing::TestParamInfo<FieldCase>& info) {
        // GoogleTest names accept only letters, digits and underscores, so every other character
        // of the description becomes '_'.
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            // The cast keeps std::isalnum from getting a negative char, which it does not accept.
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

TEST(DecodeFrameLine, NonAsciiCharacterCountsAsOneCharacterThatIsNoDigit) {
    // "é" stands at position 6: the voltage field "éC" reads nothing, and every later
    // field stays in place although the character takes two bytes.
    FrameRecord record;
    double ohms = 0.0;
    const std::string line =
        "00001\xC3\xA9"
        "C80800001E2401F0A00";
    // All nine bits are set: the voltage field is written with 0 even though it holds no digit.
    EXPECT_EQ(DecodeFrameLine(line, record, ohms), AllSlots());
    EXPECT_EQ(record.Value[2], 0.0);
    // Current, time and counter match the reference frame, so the two-byte character moved nothing
    // after it.
    EXPECT_NEAR(record.Value[3], 8.16993, 1e-5);
    EXPECT_EQ(record.Value[5], 123456.0);
    EXPECT_EQ(record.Value[8], 10.0);
}

}  // namespace
}  // namespace selvano
