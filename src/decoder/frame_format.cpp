/*
 * Builds channel names from the field table: lower-case column keys with underscores, made once
 * and indexed by slot, and captions with the unit in brackets.
 */
#include "decoder/frame_format.h"

namespace selvano {

namespace {

void AppendKeyPart(std::string& key, std::string_view part) {
    for (char c : part) {
        // Only spaces and ASCII capitals change: "Battery Temp" with "C" becomes "battery_temp_c";
        // other bytes are copied as they are.
        if (c == ' ') {
            key += '_';
        } else if (c >= 'A' && c <= 'Z') {
            key += static_cast<char>(c - 'A' + 'a');
        } else {
            key += c;
        }
    }
}

}  // namespace

std::string ChannelKey(const FrameField& field) {
    std::string key;
    AppendKeyPart(key, field.name);
    if (!field.unit.empty()) {
        key += '_';
        AppendKeyPart(key, field.unit);
    }
    return key;
}

const std::array<std::string, kChannelCount>& ChannelKeys() {
    // Built on the first call only; indexing by slot is sound because the header asserts that each
    // slot equals its index.
    static const auto keys = [] {
        std::array<std::string, kChannelCount> all;
        for (const FrameField& field : kFrameFields) {
            all[static_cast<std::size_t>(field.slot)] = ChannelKey(field);
        }
        return all;
    }();
    return keys;
}

std::string ChannelCaption(std::string_view name, std::string_view unit) {
    std::string caption(name);
    // Trailing spaces are dropped before the unit is added: "Battery Voltage" with "V" gives
    // "Battery Voltage [V]".
    while (!caption.empty() && caption.back() == ' ') {
        caption.pop_back();
    }
    if (!unit.empty()) {
        caption += " [";
        caption += unit;
        caption += ']';
    }
    return caption;
}

std::string ChannelCaption(const FrameField& field) {
    return ChannelCaption(field.name, field.unit);
}

}  // namespace selvano
