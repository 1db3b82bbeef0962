#include "settings/settings_file.h"

#include <filesystem>
#include <fstream>

namespace selvano {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

void ApplySettingsEffect(const SettingsEffect& effect, ScreenshotSettings& settings) {
    if (const auto* path = std::get_if<SetImagePath>(&effect)) {
        settings.ImagePath = path->value;
    } else if (const auto* button = std::get_if<SetScreenshotButtonVisible>(&effect)) {
        settings.screenshotButtonVisible = button->visible;
    }
}

SettingsReadResult ApplySettingsStream(std::istream& in, ScreenshotSettings& settings) {
    std::string line;
    bool firstLine = true;
    // getline fails on a read error as at the end, so the line cut short is never seen.
    while (std::getline(in, line)) {
        if (firstLine && line.starts_with(kByteOrderMark)) {
            line.erase(0, kByteOrderMark.size());
        }
        firstLine = false;
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        if (const auto effect = SettingsLineEffect(line)) {
            ApplySettingsEffect(*effect, settings);
        }
    }
    return in.bad() ? SettingsReadResult::ReadFailed : SettingsReadResult::Read;
}

SettingsReadResult ReadSettings(const std::string& configPath, ScreenshotSettings& settings) {
    std::ifstream file(PathFromUtf8(configPath), std::ios::binary);
    if (!file.is_open()) {
        return SettingsReadResult::NotOpened;
    }
    return ApplySettingsStream(file, settings);
}

}  // namespace selvano
