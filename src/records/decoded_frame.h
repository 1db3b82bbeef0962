#pragma once

#include <cstdint>
#include <string_view>

#include "decoder/frame_line.h"
#include "decoder/frame_record.h"

namespace selvano {

// One frame of the run as the output formats see it. Only the slots in `written` hold
// values of this frame; the others failed to decode and are printed as missing.
struct DecodedFrame {
    std::string_view file;  // the name given on the command line, "-" for standard input
    std::uint64_t line;     // 1-based line number in that file
    std::uint64_t frame;    // 1-based frame number in the whole run
    std::string_view raw;   // the normalised frame line
    const FrameRecord& record;
    SlotMask written;  // the record's suspect fields are likely copy errors
};

}  // namespace selvano
