#include "share/sids_form.h"

#include <cmath>
#include <cstdio>

namespace selvano {
namespace {

std::string Degrees(double degrees, char positive, char negative) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.2f%c", std::fabs(degrees),
                                     degrees < 0 ? negative : positive);
    return std::string(text, static_cast<std::size_t>(length));
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, unsigned char byte) {
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

}  // namespace

std::string LatitudeText(double degrees) {
    return Degrees(degrees, 'N', 'S');
}

std::string LongitudeText(double degrees) {
    return Degrees(degrees, 'E', 'W');
}

std::string FrameHex(std::string_view line) {
    std::string hex;
    hex.reserve(line.size() * 2);
    for (const char c : line) {
        AppendHex(hex, static_cast<unsigned char>(c));
    }
    return hex;
}

std::string FormEncoded(std::string_view value) {
    std::string encoded;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '*') {
            encoded += c;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            AppendHex(encoded, byte);
        }
    }
    return encoded;
}

std::string SidsFormBody(const ReceivedFrame& frame, const Station& station,
                         std::string_view version) {
    const std::pair<std::string_view, std::string> fields[] = {
        {"noradID", std::to_string(station.noradId)},
        {"source", station.callSign},
        {"timestamp", FormatReceptionTime(frame.time)},
        {"frame", FrameHex(frame.line)},
        {"locator", "longLat"},
        {"longitude", LongitudeText(station.longitude)},
        {"latitude", LatitudeText(station.latitude)},
        {"version", std::string(version)},
    };
    std::string body;
    const auto add = [&](std::string_view key, const std::string& value) {
        if (!body.empty()) {
            body += '&';
        }
        body += key;
        body += '=';
        body += FormEncoded(value);
    };
    for (const auto& [key, value] : fields) {
        add(key, value);
    }
    const auto angle = [](double degrees) {
        char text[32];
        const int length = std::snprintf(text, sizeof text, "%.2f", degrees);
        return std::string(text, static_cast<std::size_t>(length));
    };
    if (frame.azimuthDeg && frame.elevationDeg) {
        add("azimuth", angle(*frame.azimuthDeg));
        add("elevation", angle(*frame.elevationDeg));
    }
    return body;
}

}  // namespace selvano
