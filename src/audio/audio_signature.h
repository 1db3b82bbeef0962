// Telling an audio file from a text log by its first bytes, never by its name.
#pragma once

#include <string>
#include <string_view>

namespace selvano {

// Bytes to read from the start of a file for LooksLikeAudio.
inline constexpr std::size_t kAudioSignatureBytes = 12;

// True when head (the first bytes of a file) starts with the signature of a container that
// libsndfile reads: RIFF/RIFX/RF64 WAVE, Wave64, AIFF/AIFC, Sun/NeXT .snd, CAF, FLAC, Ogg.
// Beacon text never starts with these, so a log is never taken for a recording.
bool LooksLikeAudio(std::string_view head);

// LooksLikeAudio on the first bytes of the file at path; false when it cannot be read
// (reading it as text then reports the error).
bool IsAudioFile(const std::string& path);

}  // namespace selvano
