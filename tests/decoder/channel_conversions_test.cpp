/*
 * Checks, against fixed numbers, the conversions from raw frame readings to values. Covered are a
 * single decimal digit, battery voltage and current, and thermistor resistance followed by the
 * temperature derived from it.
 */
#include "decoder/channel_conversions.h"

#include <gtest/gtest.h>

namespace selvano {
namespace {

TEST(DecimalDigit, AcceptsOnlyTheTenDigits) {
    EXPECT_EQ(DecimalDigit("0"), 0.0);
    EXPECT_EQ(DecimalDigit("7"), 7.0);
    EXPECT_EQ(DecimalDigit("9"), 9.0);
    // Only one character from 0 to 9 is a digit; empty text, two digits and a byte above 0x7F all
    // give nullopt.
    for (const char* text : {"A", "F", "T", " ", "-", "", "12", "\x80"}) {
        EXPECT_FALSE(DecimalDigit(text).has_value()) << '"' << text << '"';
    }
}

TEST(BatteryVoltage, IsTheReadingOverFiftyOne) {
    // Reading 0xCC is 204, and 204 / 51 = 4.0; 0xFF is 255, which gives 5.0.
    EXPECT_EQ(BatteryVoltage(0xFF), 5.0);
    EXPECT_EQ(BatteryVoltage(0x00), 0.0);
    EXPECT_EQ(BatteryVoltage(0xCC), 4.0);
}

TEST(BatteryCurrent, IsCentredOnHalfScale) {
    // The full-scale value of 2083.33 over 127.5 steps is 16.34 per step, so 0x7F and 0x80, each
    // half a step from the centre, give -8.17 and +8.17.
    EXPECT_NEAR(BatteryCurrent(0x00), -2083.3333, 1e-4);
    EXPECT_NEAR(BatteryCurrent(0x7F), -8.16993, 1e-5);
    EXPECT_NEAR(BatteryCurrent(0x80), 8.16993, 1e-5);
    EXPECT_EQ(BatteryCurrent(0xCC), 1250.0);  // 833.33... times exactly 1.5
    EXPECT_NEAR(BatteryCurrent(0xFF), 2083.3333, 1e-4);
}

struct ThermistorCase {
    int reading;
    double ohms;
    double ohmsTolerance;
    double celsius;
    double celsiusTolerance;
};

// Failure messages name the case by its reading instead of dumping the struct bytes.
void PrintTo(const ThermistorCase& c, std::ostream* os) {
    *os << "reading " << c.reading;
}

class Thermistor : public testing::TestWithParam<ThermistorCase> {};

TEST_P(Thermistor, ResistanceAndTemperature) {
    const ThermistorCase& c = GetParam();
    const auto ohms = ThermistorResistance(c.reading);
    ASSERT_TRUE(ohms.has_value());
    EXPECT_NEAR(*ohms, c.ohms, c.ohmsTolerance);
    // Feeds the computed resistance in, as the decoder chains the two conversions.
    const auto celsius = ThermistorTemperature(*ohms);
    ASSERT_TRUE(celsius.has_value());
    EXPECT_NEAR(*celsius, c.celsius, c.celsiusTolerance);
}

// The expected ohms follow 100000 × r / (255 − r): 0x80 = 128 gives 128/127 × 100000 = 100787.40,
// and 0xFE gives 254 × 100000.
INSTANTIATE_TEST_SUITE_P(Readings, Thermistor,
                         testing::Values(ThermistorCase{0x01, 393.70, 0.01, 197.137, 0.001},
                                         ThermistorCase{0x40, 33507.85, 0.01, 49.32, 0.01},
                                         ThermistorCase{0x80, 100787.40, 0.01, 24.8976, 1e-4},
                                         ThermistorCase{0xC8, 363636.36, 0.01, 0.1369, 1e-4},
                                         ThermistorCase{0xFE, 25400000, 1e-6, -62.048, 0.001}));

// 255 − 255 leaves zero in the divisor.
TEST(Thermistor, FullScaleReadingDividesByZeroAndFails) {
    EXPECT_FALSE(ThermistorResistance(0xFF).has_value());
}

TEST(Thermistor, ZeroReadingGivesZeroOhmsWhoseTemperatureFails) {
    const auto ohms = ThermistorResistance(0x00);
    ASSERT_TRUE(ohms.has_value());
    EXPECT_EQ(*ohms, 0.0);
    // Zero and negative resistances have no temperature.
    EXPECT_FALSE(ThermistorTemperature(0.0).has_value());
    EXPECT_FALSE(ThermistorTemperature(-5.0).has_value());
}

}  // namespace
}  // namespace selvano
