// Reading the settings file "conf.ini" at start-up.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

#include "settings/settings_lines.h"

namespace selvano {

// What the settings file can change, holding the values it had before the file is read.
struct ScreenshotSettings {
    std::string ImagePath;
    bool screenshotButtonVisible = true;
    bool imagePathSet = false;  // a settings file named the screenshot folder
};

void ApplySettingsEffect(const SettingsEffect& effect, ScreenshotSettings& settings);

enum class SettingsReadResult {
    Read,            // every line was read
    NotOpened,       // no file, or one that cannot be opened: nothing changed
    ReadFailed,      // reading stopped part-way: the lines read before keep their effect
    NotRegularFile,  // a folder, a pipe or a device: not read, nothing changed
    TooLarge         // longer than kSettingsFileLimit: not read, nothing changed
};

// A settings file holds a few short lines; anything longer is not one.
inline constexpr std::size_t kSettingsFileLimit = 1024 * 1024;

// Takes the effect of each line of a settings file, in order.
using SettingsApplier = std::function<void(const SettingsEffect&)>;

// Applies the lines of a settings text in order as they are read. The text is UTF-8; a
// byte-order mark at its start is skipped; lines end in LF or CR LF, and a last line
// without a line end counts. When reading fails, a line cut short by the failure is not
// applied, so a half-read path never becomes the screenshot folder.
SettingsReadResult ApplySettingsStream(std::istream& in, ScreenshotSettings& settings);
SettingsReadResult ApplySettingsStream(std::istream& in, const SettingsApplier& apply);

// Applies the settings file at configPath (UTF-8). Only a regular file (a link to one
// counts) of at most kSettingsFileLimit bytes is read, so a pipe never blocks and a device
// never fills memory. Nothing is reported here: the result tells the caller what happened.
SettingsReadResult ReadSettings(const std::string& configPath, ScreenshotSettings& settings);
SettingsReadResult ReadSettings(const std::string& configPath, const SettingsApplier& apply);

// The whole text of the settings file at configPath, read as ReadSettings reads it; Read
// only when all of it was read. NotOpened also when there is no file.
SettingsReadResult ReadSettingsText(const std::string& configPath, std::string& text);

// What the operator should be told about a read with this result, or nothing when the file
// was read or simply is not there.
std::string SettingsProblemText(SettingsReadResult result, std::string_view configPath);

}  // namespace selvano
