/*
 * Words why a frame field is suspect, quoting the field as the operator typed it, and tests
 * whether a field's text holds a character its conversion does not take as a digit. The reason and
 * the confidence come from the frame's suspect marks by slot. The quote is cut out of the raw
 * frame line by code point.
 */
#include "decoder/copy_errors.h"

#include <algorithm>
#include <cmath>

#include "decoder/digits.h"
#include "decoder/utf8.h"

namespace selvano {

namespace {

// The field as received, with each character as the operator typed it (not the one-byte
// stand-in the decoder reads for a non-ASCII character).
std::string ReceivedText(std::string_view frameLine, const FrameField& field) {
    std::string received;
    int position = 0;
    ForEachCodePoint(frameLine, [&](std::string_view character) {
        // Positions count code points from 1, like field.first, so a multi-byte character is one
        // position: first 6, length 2 takes characters 6 and 7.
        ++position;
        if (position >= field.first && position < field.first + field.length) {
            received += character;
        }
    });
    return received;
}

}  // namespace

bool HoldsNoDigit(std::string_view fieldText, const FrameField& field) {
    if (field.conversion == Conversion::DecimalDigit) {
        // Empty text holds no such character, since all_of is true on an empty range.
        return !std::all_of(fieldText.begin(), fieldText.end(), IsDecimalDigit);
    }
    // Every conversion other than DecimalDigit takes hexadecimal digits in either case.
    return !std::all_of(fieldText.begin(), fieldText.end(), IsHexDigit);
}

std::optional<std::string> SuspectNote(const FrameRecord& frame, const FrameField& field) {
    switch (frame.suspect.Reason(field.slot)) {
        case SuspectReason::None:
            break;
        case SuspectReason::NotADigit: {
            const char* expected =
                field.conversion == Conversion::DecimalDigit
                    ? "not a decimal digit"
                    : (field.length == 1 ? "not a hexadecimal digit" : "not a hexadecimal number");
            return "received \"" + ReceivedText(frame.RawText, field) + "\", " + expected;
        }
        case SuspectReason::HeardUncertainly: {
            // The confidence is a fraction: 0.314 gives 31.
            const auto percent =
                static_cast<int>(std::lround(frame.suspect.HeardConfidence(field.slot) * 100));
            return "heard uncertainly (\"" + ReceivedText(frame.RawText, field) + "\", " +
                   std::to_string(percent) + " %)";
        }
    }
    return std::nullopt;
}

}  // namespace selvano
