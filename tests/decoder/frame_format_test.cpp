/*
 * Checks the frame layout table and its two helpers. The fields of kFrameFields must cover
 * characters 4 to 23 of a frame line in order, with no gap or overlap. ChannelKeys must list the
 * column names in channel order. ChannelCaption must trim trailing spaces from the name and add
 * the unit in brackets only when the unit is not empty.
 */
#include "decoder/frame_format.h"

#include <gtest/gtest.h>

namespace selvano {
namespace {

TEST(FrameFormat, FieldsCoverTheFrameLineInOrderWithoutOverlap) {
    int next = 4;  // characters 1-3 are not read
    for (const FrameField& field : kFrameFields) {
        EXPECT_EQ(field.first, next) << field.name;
        // next becomes the first character after this field, so a gap or overlap shows up as a
        // mismatch at the following field; for example, a field at 8 of length 2 makes the next
        // one start at 10.
        next = field.first + field.length;
    }
    EXPECT_EQ(next, 24);  // characters 24-25 are not read
}

TEST(FrameFormat, ChannelKeysAreTheDataFileColumnNames) {
    const std::array<std::string, kChannelCount> expected{
        "data_type",   "mode", "battery_voltage_v",  "battery_current_ma", "battery_temp_c",
        "bobc_time_s", "fuse", "abnormality_status", "abnormality_counter"};
    EXPECT_EQ(ChannelKeys(), expected);
}

TEST(FrameFormat, CaptionAddsTheUnitInBracketsOnlyWhenThereIsOne) {
    EXPECT_EQ(ChannelCaption(kFrameFields[2]), "Battery Voltage [V]");
    EXPECT_EQ(ChannelCaption(kFrameFields[3]), "Battery Current [mA]");
    EXPECT_EQ(ChannelCaption(kFrameFields[4]), "Battery Temp [C]");
    EXPECT_EQ(ChannelCaption(kFrameFields[6]), "Fuse");
    EXPECT_EQ(ChannelCaption(kFrameFields[8]), "Abnormality Counter");
    // Trailing spaces go from the name even when there is no unit, so "Fuse   " with an empty unit
    // gives plain "Fuse".
    EXPECT_EQ(ChannelCaption("Fuse   ", ""), "Fuse");
    EXPECT_EQ(ChannelCaption("Battery Temp  ", "C"), "Battery Temp [C]");
}

}  // namespace
}  // namespace selvano
