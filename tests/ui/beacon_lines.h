// Frame lines built field by field, and beacon texts made of them.
#pragma once

#include <string>
#include <vector>

namespace selvano {

// The fields of a frame line in hexadecimal text, as the beacon sends them. The defaults
// give data type 0 ("HK"), mode 1 ("SAFE"), 4.0 V, 1250 mA, 24.8976 C, 123456 s, fuse 1,
// status 15 and counter 10.
struct FrameFields {
    char dataType = '0';
    char mode = '1';
    std::string voltage = "CC";     // 204 / 51 = 4.0
    std::string current = "CC";     // 833.33 * (204 / 51 - 2.5) = 1250
    std::string thermistor = "80";  // 100787.40 ohms, 24.8976 C
    std::string time = "0001E240";  // 123456
    char fuse = '1';
    char status = 'F';
    std::string counter = "0A";
};

inline std::string FrameLine(const FrameFields& f) {
    return "SEL" + std::string(1, f.dataType) + std::string(1, f.mode) + f.voltage + f.current +
           f.thermistor + f.time + std::string(1, f.fuse) + std::string(1, f.status) + f.counter +
           "1F";
}

// A frame line whose abnormality counter is n (0..255).
inline std::string FrameWithCounter(int n) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    FrameFields fields;
    fields.counter = {kHex[(n >> 4) & 0xF], kHex[n & 0xF]};
    return FrameLine(fields);
}

// Lines joined with newlines, each one ended, the way an editor saves them.
inline std::string TextOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// Frames 1..count with counters 1..count.
inline std::vector<std::string> CountedFrames(int count) {
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n) {
        lines.push_back(FrameWithCounter(n));
    }
    return lines;
}

}  // namespace selvano
