#include "settings/settings_lines.h"

namespace selvano {

namespace {

constexpr std::string_view kImagePathKey = "IMAGE_PATH";
constexpr std::string_view kScreenshotKey = "SCREENSHOT";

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

}  // namespace

std::optional<SettingsEffect> SettingsLineEffect(std::string_view line) {
    if (line.empty() || line.front() == '#') {
        return std::nullopt;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string key = AsciiCapitals(TrimSpaces(line.substr(0, equals)));
    const std::string_view value = TrimSpaces(line.substr(equals + 1));
    if (key == kImagePathKey) {
        return SetImagePath{std::string(value)};
    }
    if (key == kScreenshotKey) {
        return SetScreenshotButtonVisible{AsciiCapitals(value) == "YES"};
    }
    return std::nullopt;
}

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
