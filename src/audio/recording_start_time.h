// The moment a recording started, from the metadata a recorder writes into the file.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace selvano {

using RecordingTime = std::chrono::sys_seconds;

// Reads "YYYY-MM-DD", then "T" or a space (or, as in a WAV bext chunk, nothing more than
// a separate time), then "HH:MM:SS" or "HH-MM-SS", optionally ending in "Z". The time is
// taken as UTC: recorders of satellite passes keep their clocks on UTC. Anything else
// (free text, an impossible date) gives nothing rather than a guess.
std::optional<RecordingTime> ParseRecordingTime(std::string_view date, std::string_view time);

// The same for one string holding both, as "2026-11-14T10:20:30Z".
std::optional<RecordingTime> ParseRecordingTime(std::string_view date_time);

// ISO 8601 UTC text of a time: "2026-11-14T10:20:30Z".
std::string FormatUtc(RecordingTime time);

}  // namespace selvano
