// The layout of one beacon frame line: which characters hold which channel, how each
// field is converted, how each channel is named and how its value is shown. Everything that
// needs to know the nine channels (decoder, windows, command-line output, tests) reads this
// one table.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace selvano {

// Characters in a frame line once it is upper-cased and stripped of spaces.
inline constexpr int kFrameLineLength = 25;
// Value slots of a decoded frame; only the first kChannelCount are ever written.
inline constexpr int kValueSlots = 18;
inline constexpr int kChannelCount = 9;

enum class Conversion {
    DecimalDigit,  // one character '0'..'9'
    Voltage,       // x / 51
    Current,       // (1000 * (5 / 6)) * ((x / 51) - 2.5)
    Thermistor,    // divider resistance, then Steinhart-Hart temperature
    Plain,         // x itself
};

// How a channel's value is written for the operator.
enum class Shown {
    TwoDecimals,  // 3.92
    General,      // up to 15 significant digits: 123456, -1
    Named,        // a name from the field's list of value names
    EightBits,    // the value as eight binary digits, most significant first
};

struct ValueName {
    int value;
    std::string_view text;
};

struct DisplayRule {
    Shown shown;
    std::span<const ValueName> names{};  // for Shown::Named
    // For Shown::Named: the text of every value without a name of its own; when empty,
    // such a value has no text and the value panel keeps what it showed.
    std::string_view otherwise{};
};

inline constexpr ValueName kDataTypeNames[] = {{0, "HK"}};
inline constexpr ValueName kModeNames[] = {{1, "SAFE"}, {2, "HEATER"}};
inline constexpr ValueName kFuseNames[] = {{1, "FUSE WKD"}};

struct FrameField {
    int slot;    // Value(slot) and channel index; the field's index in kFrameFields
    int first;   // 1-based position of the first character in the frame line
    int length;  // number of characters
    Conversion conversion;
    std::string_view name;  // caption of the channel
    std::string_view unit;  // unit symbol, empty when the channel has none
    DisplayRule display;
};

inline constexpr std::array<FrameField, kChannelCount> kFrameFields{{
    {0, 4, 1, Conversion::DecimalDigit, "Data type", "", {Shown::Named, kDataTypeNames}},
    {1, 5, 1, Conversion::DecimalDigit, "Mode", "", {Shown::Named, kModeNames}},
    {2, 6, 2, Conversion::Voltage, "Battery Voltage", "V", {Shown::TwoDecimals}},
    {3, 8, 2, Conversion::Current, "Battery Current", "mA", {Shown::TwoDecimals}},
    {4, 10, 2, Conversion::Thermistor, "Battery Temp", "C", {Shown::TwoDecimals}},
    {5, 12, 8, Conversion::Plain, "BOBC Time", "s", {Shown::General}},
    {6, 20, 1, Conversion::Plain, "Fuse", "", {Shown::Named, kFuseNames, "OK"}},
    {7, 21, 1, Conversion::Plain, "Abnormality Status", "", {Shown::EightBits}},
    {8, 22, 2, Conversion::Plain, "Abnormality Counter", "", {Shown::General}},
}};

namespace frame_format_detail {

constexpr bool SlotsAreIndices() {
    for (std::size_t i = 0; i < kFrameFields.size(); ++i) {
        if (kFrameFields[i].slot != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}

constexpr bool FieldsLieInsideTheLine() {
    for (const FrameField& field : kFrameFields) {
        if (field.first < 1 || field.length < 1 ||
            field.first + field.length - 1 > kFrameLineLength) {
            return false;
        }
    }
    return true;
}

}  // namespace frame_format_detail

static_assert(frame_format_detail::SlotsAreIndices(),
              "kFrameFields[i].slot must be i: code indexes channels both ways");
static_assert(frame_format_detail::FieldsLieInsideTheLine(),
              "every field must lie inside the frame line");

// Channel indices that other code refers to by meaning.
inline constexpr int kChannelTemperature = 4;

// Machine-readable column name of a channel: its name and unit in lower case joined by
// underscores ("Battery Voltage" + "V" -> "battery_voltage_v").
std::string ChannelKey(const FrameField& field);

// ChannelKey of every channel, in channel order.
const std::array<std::string, kChannelCount>& ChannelKeys();

// Caption of a channel with its unit in brackets ("Battery Voltage [V]"), or the bare
// name when it has no unit. Trailing spaces of the name are dropped.
std::string ChannelCaption(std::string_view name, std::string_view unit);
std::string ChannelCaption(const FrameField& field);

}  // namespace selvano
