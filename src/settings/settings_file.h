// Reading the settings file "conf.ini" at start-up.
#pragma once

#include <istream>
#include <string>

#include "settings/settings_lines.h"

namespace selvano {

// What the settings file can change, holding the values it had before the file is read.
struct ScreenshotSettings {
    std::string ImagePath;
    bool screenshotButtonVisible = true;
};

void ApplySettingsEffect(const SettingsEffect& effect, ScreenshotSettings& settings);

enum class SettingsReadResult {
    Read,       // every line was read
    NotOpened,  // no file, or one that cannot be opened: nothing changed
    ReadFailed  // reading stopped part-way: the lines read before keep their effect
};

// Applies the lines of a settings text in order as they are read. The text is UTF-8; a
// byte-order mark at its start is skipped; lines end in LF or CR LF, and a last line
// without a line end counts. When reading fails, a line cut short by the failure is not
// applied, so a half-read path never becomes the screenshot folder.
SettingsReadResult ApplySettingsStream(std::istream& in, ScreenshotSettings& settings);

// Applies the settings file at configPath (UTF-8). Nothing is reported: a missing file
// leaves the settings as they were, and the result only tells the caller what happened.
SettingsReadResult ReadSettings(const std::string& configPath, ScreenshotSettings& settings);

}  // namespace selvano
