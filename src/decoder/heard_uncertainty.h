// Fields of a frame line that a receiver heard too unsurely to trust, from how sure it was
// of each character.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "decoder/frame_record.h"

namespace selvano {

// A character heard with less confidence than this makes its field suspect: below it,
// another character of the field's alphabet was about as likely.
inline constexpr float kUncertainConfidence = 0.5F;

// The confidences of the characters of a frame line as NormaliseFrameLine leaves it, from
// those of the line as heard (one per byte of line, spaces included); nothing when they do
// not match the line (a line that is not all ASCII, or a count that differs).
std::optional<std::vector<float>> FrameLineConfidence(std::string_view line,
                                                      std::span<const float> confidence);

// Marks HeardUncertainly each field of record whose least sure character (confidence: one
// per character of the normalised frame line) is below kUncertainConfidence. A field that
// is already suspect keeps its reason: a character that is no digit says more.
void MarkHeardUncertainly(FrameRecord& record, std::span<const float> confidence);

}  // namespace selvano
