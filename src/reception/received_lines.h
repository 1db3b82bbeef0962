// Beacon text as its sources receive it (a log opened or followed, a recording heard, the
// sound card listened to), on its way to everything that takes received text: the input
// box, sharing, the archive. Each delivery says where it came from; each line, when it was
// received and how surely it was heard.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/reception_time.h"

namespace selvano {

enum class ReceptionSourceKind {
    LogFile,      // a log read whole
    FollowedLog,  // a log read as it grows
    Recording,    // a recording heard whole
    SoundCard,    // a sound input heard live
};

struct ReceptionSource {
    ReceptionSourceKind kind = ReceptionSourceKind::LogFile;
    std::string name;  // the file's path, or the sound input's description

    // Whether the source is watched as it grows: what it brings is the newest there is.
    bool Live() const {
        return kind == ReceptionSourceKind::FollowedLog || kind == ReceptionSourceKind::SoundCard;
    }

    bool operator==(const ReceptionSource&) const = default;
};

// One line of text as it was received.
struct Reception {
    std::string text;                                  // UTF-8, without its line end
    std::optional<ReceptionTime> time = std::nullopt;  // when, where the source knows it
    // How surely a receiver heard each byte of text (0..1); empty for a line not heard
    // from audio.
    std::vector<float> confidence = {};
    // Where the line starts in the recording it was heard in, in seconds; nothing for a
    // line not heard in a recording.
    std::optional<double> recordingSeconds = std::nullopt;
};

// What a source delivers at once.
struct ReceivedLines {
    ReceptionSource source;
    // The source's text begins anew (a log opened, a recording heard, a log started to be
    // followed): it takes the place of what came before. Otherwise it goes on from there.
    bool startsOver = false;
    std::vector<Reception> lines = {};
    // Text after the last line's end that is no line yet: a followed log's last line while
    // it is still being written, or empty when the source's text ends with a line end.
    // Shown with the lines, never taken as received; the next delivery of the source
    // replaces it.
    std::optional<std::string> partial = std::nullopt;
};

// lines of text (LF between lines; a CR before an LF is part of its line) with no times.
std::vector<Reception> LinesOf(std::string_view text);

}  // namespace selvano
