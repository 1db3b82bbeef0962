// Marks for CW copy errors. A dash heard where a digit was sent turns a hexadecimal digit
// into a letter such as T, N or O; the conversions then read a wrong value or keep an old
// one without a sign. A field is suspect when it holds a character that its conversion
// does not take as a digit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "decoder/frame_format.h"
#include "decoder/frame_line.h"

namespace selvano {

// The channels of a normalised frame line whose fields are suspect.
SlotMask SuspectFields(std::string_view frameLine);

// Why a field of the frame line is suspect, for the operator (received "8T", not a
// hexadecimal number), or nothing when it is not.
std::optional<std::string> SuspectReason(std::string_view frameLine, const FrameField& field);

}  // namespace selvano
