/*
 * Turns one conf.ini line into a typed effect, with no state kept between calls. SettingsLineKey
 * finds and capitalises the key. SettingsLineEffect then trims the value and, depending on the
 * key, keeps it as text, compares it in capitals, or parses it as degrees, metres or a catalogue
 * number. A failed parse gives a RefusedSetting for the sharing keys but no effect for ALTITUDE.
 * SettingsEffects maps a list of lines in order.
 */
#include "settings/settings_lines.h"

#include <charconv>
#include <cmath>

namespace selvano {

namespace {

constexpr std::string_view kImagePathKey = "IMAGE_PATH";
constexpr std::string_view kScreenshotKey = "SCREENSHOT";
constexpr std::string_view kShareKey = "SHARE";
constexpr std::string_view kShareUrlKey = "SHARE_URL";
constexpr std::string_view kCallSignKey = "CALLSIGN";
constexpr std::string_view kLatitudeKey = "LATITUDE";
constexpr std::string_view kLongitudeKey = "LONGITUDE";
constexpr std::string_view kNoradIdKey = "NORAD_ID";
constexpr std::string_view kAltitudeKey = "ALTITUDE";
constexpr std::string_view kTleFileKey = "TLE_FILE";
constexpr std::string_view kArchiveServerKey = "ARCHIVE_SERVER";

// "  a b  " becomes "a b" and a value of only spaces becomes empty; tabs are kept.
std::string_view TrimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Only a..z change, so UTF-8 sequences pass through untouched.
std::string AsciiCapitals(std::string_view text) {
    std::string capitals(text);
    for (char& c : capitals) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return capitals;
}

// Degrees as a signed number or with the hemisphere's letter after it ("41.80N", "70.5W"),
// within limit.
std::optional<double> Degrees(std::string_view text, char positive, char negative, double limit) {
    double sign = 1;
    if (!text.empty()) {
        // Only the last byte is capitalised, so "41.80n" is read like "41.80N".
        const char last = static_cast<char>(AsciiCapitals(text.substr(text.size() - 1)).front());
        if (last == positive || last == negative) {
            sign = last == negative ? -1 : 1;
            // Trimming here lets a space stand between the number and the letter, as in "41.80 N".
            text = TrimSpaces(text.substr(0, text.size() - 1));
            if (text.starts_with('-') || text.starts_with('+')) {
                return std::nullopt;  // a sign and a letter contradict each other
            }
        }
    }
    double value = 0;
    // Example: "70.5W" gives sign -1 and text "70.5", so the result is -70.5. from_chars rejects a
    // leading "+" and leading spaces, so "+41.8" is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !(std::fabs(value) <= limit)) {
        return std::nullopt;
    }
    return sign * value;
}

// Metres, with or without an "m" after the number; from the Dead Sea's shore to well above
// any mountain station.
std::optional<double> Metres(std::string_view text) {
    if (!text.empty() && (text.back() == 'm' || text.back() == 'M')) {
        // "120m" and "120 m" both become "120"; the negated range test below also rejects "nan".
        text = TrimSpaces(text.substr(0, text.size() - 1));
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !(value >= -500 && value <= 10000)) {
        return std::nullopt;
    }
    return value;
}

std::optional<long> PositiveNumber(std::string_view text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Zero and negative numbers are refused. A number too large for long makes from_chars report
    // result_out_of_range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value <= 0) {
        return std::nullopt;
    }
    return value;
}

// The refusal carries its key so that a later line of the same key can replace it.
RefusedSetting Refused(std::string_view key, std::string_view value, std::string_view what) {
    return {std::string(key),
            std::string(key) + " = " + std::string(value) + " is not " + std::string(what)};
}

}  // namespace

std::optional<std::string> CallSignProblem(std::string_view callSign) {
    std::size_t characters = 0;
    for (const char c : callSign) {
        const auto code = static_cast<unsigned char>(c);
        // Only bytes below 0x20 and DEL are refused; bytes of 0x80 and above pass through as
        // UTF-8.
        if (code < 0x20 || code == 0x7f) {
            return "a call sign holds no control characters";
        }
        // Only lead bytes are counted, so "é" (two bytes) counts as one character toward the
        // 45-character limit.
        characters += (code & 0xC0) != 0x80 ? 1 : 0;  // UTF-8 continuation bytes are no more
    }
    if (characters > kCallSignLimit) {
        return "a call sign has at most " + std::to_string(kCallSignLimit) + " characters";
    }
    return std::nullopt;
}

std::optional<std::string> SettingsLineKey(std::string_view line) {
    // " #X=1" is not a comment; its key becomes "#X", which matches no setting.
    if (line.empty() || line.front() == '#') {
        return std::nullopt;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    // " image_path =x" gives the key "IMAGE_PATH".
    return AsciiCapitals(TrimSpaces(line.substr(0, equals)));
}

bool IsSharingKey(std::string_view key) {
    for (const std::string_view sharing :
         {kShareKey, kShareUrlKey, kCallSignKey, kLatitudeKey, kLongitudeKey, kNoradIdKey}) {
        if (key == sharing) {
            return true;
        }
    }
    return false;
}

std::optional<SettingsEffect> SettingsLineEffect(std::string_view line) {
    const auto found = SettingsLineKey(line);
    if (!found) {
        return std::nullopt;
    }
    const std::string& key = *found;
    // This finds the same first "=" that SettingsLineKey found, so "ARCHIVE_SERVER=host=db" keeps
    // "host=db" as its value.
    const std::string_view value = TrimSpaces(line.substr(line.find('=') + 1));
    if (key == kImagePathKey) {
        return SetImagePath{std::string(value)};
    }
    if (key == kScreenshotKey) {
        // Any value other than YES in any case hides the button: "yes" shows it, while "Y" and an
        // empty value hide it.
        return SetScreenshotButtonVisible{AsciiCapitals(value) == "YES"};
    }
    if (key == kShareKey) {
        return SetSharing{AsciiCapitals(value) == "ON"};
    }
    // An empty SHARE_URL adds no server.
    if (key == kShareUrlKey && !value.empty()) {
        return AddShareUrl{std::string(value)};
    }
    if (key == kCallSignKey) {
        if (const auto problem = CallSignProblem(value)) {
            return RefusedSetting{std::string(key), "CALLSIGN: " + *problem};
        }
        return SetCallSign{std::string(value)};
    }
    if (key == kArchiveServerKey) {
        return SetArchiveServer{std::string(value)};
    }
    // The keys above act on an empty value: an empty IMAGE_PATH sets an empty prefix, and an empty
    // CALLSIGN sets an empty call sign. From here on, an empty value has no effect.
    if (value.empty()) {
        return std::nullopt;
    }
    if (key == kLatitudeKey) {
        if (const auto degrees = Degrees(value, 'N', 'S', 90)) {
            return SetLatitude{*degrees};
        }
        return Refused(key, value, "a latitude (degrees up to 90: 41.80N, -33.5)");
    }
    if (key == kLongitudeKey) {
        if (const auto degrees = Degrees(value, 'E', 'W', 180)) {
            return SetLongitude{*degrees};
        }
        return Refused(key, value, "a longitude (degrees up to 180: 12.34E, -70.5)");
    }
    if (key == kNoradIdKey) {
        if (const auto id = PositiveNumber(value)) {
            return SetNoradId{*id};
        }
        return Refused(key, value, "a catalogue number (99123)");
    }
    // An ALTITUDE that fails to parse falls through to no effect; it is never refused.
    if (key == kAltitudeKey) {
        if (const auto metres = Metres(value)) {
            return SetAltitude{*metres};
        }
    }
    if (key == kTleFileKey && !value.empty()) {
        return SetTleFile{std::string(value)};
    }
    return std::nullopt;
}

// Lines without an effect are dropped; the rest keep their file order.
std::vector<SettingsEffect> SettingsEffects(std::span<const std::string> lines) {
    std::vector<SettingsEffect> effects;
    for (const std::string& line : lines) {
        if (auto effect = SettingsLineEffect(line)) {
            effects.push_back(std::move(*effect));
        }
    }
    return effects;
}

}  // namespace selvano
