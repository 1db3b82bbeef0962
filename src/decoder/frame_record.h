#pragma once

#include <array>
#include <string>

#include "decoder/frame_format.h"
#include "decoder/suspect_fields.h"

namespace selvano {

// One decoded frame. Slots 0..8 hold the nine channels; the rest are never written.
struct FrameRecord {
    std::string RawText;     // the normalised frame line
    std::string ChartLabel;  // row label in the history chart; the decode leaves it empty
    std::array<double, kValueSlots> Value{};
    SuspectFields suspect;  // set by every decode of the frame line
};

}  // namespace selvano
