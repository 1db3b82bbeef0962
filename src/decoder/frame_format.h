// The layout of one beacon frame line: which characters hold which channel, how each
// field is converted, and how each channel is named. Everything that needs to know the
// nine channels (decoder, windows, command-line output, tests) reads this one table.
#pragma once

#include <array>
#include <cstddef>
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

struct FrameField {
    int slot;    // Value(slot) and channel index
    int first;   // 1-based position of the first character in the frame line
    int length;  // number of characters
    Conversion conversion;
    std::string_view name;  // caption of the channel
    std::string_view unit;  // unit symbol, empty when the channel has none
};

inline constexpr std::array<FrameField, kChannelCount> kFrameFields{{
    {0, 4, 1, Conversion::DecimalDigit, "Data type", ""},
    {1, 5, 1, Conversion::DecimalDigit, "Mode", ""},
    {2, 6, 2, Conversion::Voltage, "Battery Voltage", "V"},
    {3, 8, 2, Conversion::Current, "Battery Current", "mA"},
    {4, 10, 2, Conversion::Thermistor, "Battery Temp", "C"},
    {5, 12, 8, Conversion::Plain, "BOBC Time", "s"},
    {6, 20, 1, Conversion::Plain, "Fuse", ""},
    {7, 21, 1, Conversion::Plain, "Abnormality Status", ""},
    {8, 22, 2, Conversion::Plain, "Abnormality Counter", ""},
}};

// Channel indices that other code refers to by meaning.
inline constexpr int kChannelDataType = 0;
inline constexpr int kChannelMode = 1;
inline constexpr int kChannelTemperature = 4;
inline constexpr int kChannelFuse = 6;
inline constexpr int kChannelStatus = 7;

// Machine-readable column name of a channel: its name and unit in lower case joined by
// underscores ("Battery Voltage" + "V" -> "battery_voltage_v").
std::string ChannelKey(const FrameField& field);

// ChannelKey of every channel, in channel order.
const std::array<std::string, kChannelCount>& ChannelKeys();

// Caption of a channel with its unit in brackets ("Battery Voltage [V]"), or the bare
// name when it has no unit.
std::string ChannelCaption(const FrameField& field);

}  // namespace selvano
