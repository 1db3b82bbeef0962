// Copy-error marks in words. The decode finds the suspect fields of a frame line (a
// field is suspect when it holds a character that its conversion does not take as a
// digit); this says why, for the operator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "decoder/frame_format.h"
#include "decoder/frame_record.h"

namespace selvano {

// True when the text of a field holds a character that its conversion takes as no digit.
bool HoldsNoDigit(std::string_view fieldText, const FrameField& field);

// Why the field of the frame is suspect, quoting it as received (received "8T", not a
// hexadecimal number; heard uncertainly ("87", 31 %)), or nothing when it is not.
std::optional<std::string> SuspectNote(const FrameRecord& frame, const FrameField& field);

}  // namespace selvano
