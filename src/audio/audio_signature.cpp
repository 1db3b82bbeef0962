/*
 * Recognises audio containers from a file's first bytes. Fixed prefixes are checked first, then
 * RIFF-style containers, whose form type follows a four-byte size field.
 */
#include "audio/audio_signature.h"

#include <array>
#include <fstream>

namespace selvano {

namespace {

// substr stops at the end of the text, so a head shorter than the prefix compares unequal instead
// of failing.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// RIFF-like containers carry their form type at bytes 8..11.
bool IsForm(std::string_view head, std::string_view chunk, std::string_view form) {
    return StartsWith(head, chunk) && head.size() >= 12 && head.substr(8, 4) == form;
}

}  // namespace

bool LooksLikeAudio(std::string_view head) {
    // The length is given outright, since these bytes are not readable text.
    static constexpr std::string_view kWave64Guid{"riff\x2e\x91\xcf\x11", 8};
    static constexpr std::array<std::string_view, 5> kPrefixes{
        "fLaC", "OggS", ".snd", "caff", kWave64Guid,
    };
    for (std::string_view prefix : kPrefixes) {
        if (StartsWith(head, prefix)) {
            return true;
        }
    }
    return IsForm(head, "RIFF", "WAVE") || IsForm(head, "RIFX", "WAVE") ||
           IsForm(head, "RF64", "WAVE") || IsForm(head, "FORM", "AIFF") ||
           IsForm(head, "FORM", "AIFC");
}

bool IsAudioFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, kAudioSignatureBytes> head{};
    // A file that cannot be opened, or is shorter than the signature, reads fewer bytes. gcount
    // gives what arrived, so an unreadable file yields an empty head and false.
    file.read(head.data(), head.size());
    return LooksLikeAudio(std::string_view(head.data(), static_cast<std::size_t>(file.gcount())));
}

}  // namespace selvano
