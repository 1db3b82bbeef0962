#include "decoder/copy_errors.h"

#include <algorithm>

#include "decoder/digits.h"
#include "decoder/utf8.h"

namespace selvano {

namespace {

bool IsSuspect(std::string_view text, const FrameField& field) {
    if (field.conversion == Conversion::DecimalDigit) {
        return !std::all_of(text.begin(), text.end(), IsDecimalDigit);
    }
    return !std::all_of(text.begin(), text.end(), IsHexDigit);
}

// The field as received, with each character as the operator typed it (not the one-byte
// stand-in the decoder reads for a non-ASCII character).
std::string ReceivedText(std::string_view frameLine, const FrameField& field) {
    std::string received;
    int position = 0;
    ForEachCodePoint(frameLine, [&](std::string_view character) {
        ++position;
        if (position >= field.first && position < field.first + field.length) {
            received += character;
        }
    });
    return received;
}

}  // namespace

SlotMask SuspectFields(std::string_view frameLine) {
    const FrameFieldText fields(frameLine);
    SlotMask suspect;
    for (const FrameField& field : kFrameFields) {
        if (IsSuspect(fields.Of(field), field)) {
            suspect.set(static_cast<std::size_t>(field.slot));
        }
    }
    return suspect;
}

std::optional<std::string> SuspectReason(std::string_view frameLine, const FrameField& field) {
    if (!IsSuspect(FrameFieldText(frameLine).Of(field), field)) {
        return std::nullopt;
    }
    const char* expected =
        field.conversion == Conversion::DecimalDigit
            ? "not a decimal digit"
            : (field.length == 1 ? "not a hexadecimal digit" : "not a hexadecimal number");
    return "received \"" + ReceivedText(frameLine, field) + "\", " + expected;
}

}  // namespace selvano
