// A frame as the archive keeps it: the frame line with when, where and by whom it was
// received. The channel values are not kept beside it: they are decoded from the line on
// reading (channel_series.h), which keeps a frame under 100 bytes on disk and lets a better
// decoder improve every frame already archived.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/reception_time.h"

namespace selvano {

enum class FrameSourceKind {
    Log,          // a log read whole
    FollowedLog,  // a log read as it grows
    Recording,    // a recording heard whole
    SoundCard,    // a sound input heard live
    Import,       // another program's or station's frames, imported
};

// The kind's name as the archive stores it ("log", "recording", ...).
std::string_view SourceKindName(FrameSourceKind kind);
std::optional<FrameSourceKind> SourceKindNamed(std::string_view name);

struct FrameSource {
    FrameSourceKind kind = FrameSourceKind::Log;
    std::string name;  // the file's path, the sound input's description, or the export's
    bool operator==(const FrameSource&) const = default;
};

struct ArchivedFrame {
    std::string line;  // the normalised frame line
    ReceptionTime receivedUtc;
    FrameSource source;
    // The call sign of the station that received it; this station's own when empty and
    // none is set.
    std::string station;
    // Whether the station is this one (its own frames) rather than another one's.
    bool ownStation = true;
    // How surely the least sure character was heard (0..1); nothing when not heard from
    // audio.
    std::optional<float> lowestConfidence = std::nullopt;
};

}  // namespace selvano
