/*
 * Splits a normalised frame line into per-field text and turns each field into a channel value.
 * FrameFieldText copies the line into a fixed cell array, one cell per character, so that a
 * field's first and length positions index it directly. DecodeFrameLine then walks kFrameFields in
 * order, marks each slot suspect or clear, converts the field, and stores a result only when the
 * conversion gives one. The thermistor resistance is shared across calls through thermistorOhms.
 */
#include "decoder/frame_line.h"

#include <optional>

#include "decoder/channel_conversions.h"
#include "decoder/copy_errors.h"
#include "decoder/hex_to_long.h"
#include "decoder/utf8.h"

namespace selvano {

namespace {

// Marks a non-ASCII character inside a field: it matches no digit and no prefix letter.
constexpr char kForeignCharacter = '\x80';

}  // namespace

FrameFieldText::FrameFieldText(std::string_view line) {
    if (line.size() == kFrameLineLength) {  // all ASCII: one byte per character
        line.copy(cells_, kFrameLineLength);
        return;
    }
    int cell = 0;
    // Otherwise each code point fills one cell, and a multi-byte one becomes kForeignCharacter.
    // Characters past the last cell are dropped, and cells never reached stay zero from the member
    // initialiser.
    ForEachCodePoint(line, [&](std::string_view character) {
        if (cell < kFrameLineLength) {
            cells_[cell++] = character.size() == 1 ? character[0] : kForeignCharacter;
        }
    });
}

std::string_view FrameFieldText::Of(const FrameField& field) const {
    // field.first counts from 1, so the view starts one cell earlier: first 3 with length 2 reads
    // cells_[2] and cells_[3].
    return std::string_view(cells_ + field.first - 1, static_cast<std::size_t>(field.length));
}

SlotMask DecodeFrameLine(std::string_view line, FrameRecord& record, double& thermistorOhms) {
    const FrameFieldText fields(line);
    SlotMask written;
    // A failing conversion leaves the record's old value in place and its bit clear in the
    // returned mask.
    auto store = [&](int slot, std::optional<double> value) {
        if (value) {
            record.Value[static_cast<std::size_t>(slot)] = *value;
            written.set(static_cast<std::size_t>(slot));
        }
    };

    for (const FrameField& field : kFrameFields) {
        const std::string_view text = fields.Of(field);
        // A reason is written for every field, so a suspect mark left by an earlier decode of this
        // record is cleared once the field reads as digits.
        record.suspect.Mark(
            field.slot, HoldsNoDigit(text, field) ? SuspectReason::NotADigit : SuspectReason::None);
        if (field.conversion == Conversion::DecimalDigit) {
            store(field.slot, DecimalDigit(text));
            continue;
        }
        // Every other conversion starts from the field read as hexadecimal.
        const double x = HexToLong(text);
        switch (field.conversion) {
            case Conversion::Voltage:
                store(field.slot, BatteryVoltage(x));
                break;
            case Conversion::Current:
                store(field.slot, BatteryCurrent(x));
                break;
            case Conversion::Thermistor:
                // When no resistance can be computed, the previous frame's value stays and the
                // temperature below is taken from it.
                if (const auto ohms = ThermistorResistance(x)) {
                    thermistorOhms = *ohms;
                }
                store(field.slot, ThermistorTemperature(thermistorOhms));
                break;
            case Conversion::Plain:
                store(field.slot, x);
                break;
            // Already handled before the switch; it is listed so that the switch names every
            // enumerator.
            case Conversion::DecimalDigit:
                break;
        }
    }
    return written;
}

}  // namespace selvano
