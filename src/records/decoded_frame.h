#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "decoder/frame_line.h"
#include "decoder/frame_record.h"
#include "records/reception_time.h"

namespace selvano {

// Where the satellite stood in the station's sky when a frame was received: known to a
// station that listens only during passes.
struct FrameSky {
    ReceptionTime passStart;  // when the pass began, which names it
    double azimuthDeg = 0;
    double elevationDeg = 0;
};

// What an input knows of a line beyond its text; a text log knows none of it.
struct LineOrigin {
    std::optional<double> recordingSeconds;  // where the line starts in a recording
    std::optional<ReceptionTime> receivedUtc;
    // How surely a receiver heard each character of the line (one per byte, 0..1); empty
    // for a line that was not heard from audio.
    std::span<const float> confidence;
    std::optional<FrameSky> sky;
};

// One frame of the run as the output formats see it. Only the slots in `written` hold
// values of this frame; the others failed to decode and are printed as missing.
struct DecodedFrame {
    std::string_view file;  // the name given on the command line, "-" for standard input
    std::uint64_t line;     // 1-based line number in that file
    std::uint64_t frame;    // 1-based frame number in the whole run
    std::string_view raw;   // the normalised frame line
    const FrameRecord& record;
    SlotMask written;  // the record's suspect fields are likely copy errors
    // Where the frame starts in a recording, in seconds.
    std::optional<double> recordingSeconds = std::nullopt;
    // When the frame was received, where the input knows it.
    std::optional<ReceptionTime> receivedUtc = std::nullopt;
    // The confidence of the least sure character of a frame heard from audio.
    std::optional<float> lowestConfidence = std::nullopt;
    // The pass and the satellite's place at reception, for a station following passes.
    std::optional<FrameSky> sky = std::nullopt;
};

}  // namespace selvano
