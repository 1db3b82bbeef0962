// Writing the sharing keys into a settings file that the operator may also edit by hand.
#pragma once

#include <string>
#include <string_view>

#include "settings/share_settings.h"

namespace selvano {

// text with its sharing lines (SHARE, SHARE_URL, CALLSIGN, LATITUDE, LONGITUDE, NORAD_ID)
// replaced by settings', written at its end. Every other line (comments, other keys, a
// byte-order mark) stays as it was, and the new lines end like the file's first line
// (CR LF or LF).
std::string WithSharingSettings(std::string_view text, const ShareSettings& settings);

// Replaces the settings file at path (UTF-8) with text, whole or not at all: the text is
// written beside it and renamed over it. A link is followed, so the file it names is the
// one replaced. Empty on success, else the reason.
std::string ReplaceSettingsFile(const std::string& path, std::string_view text);

}  // namespace selvano
