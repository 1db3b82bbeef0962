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
// written beside it under a name nobody uses and renamed over it, with the permissions the
// file had. Links are followed, so the file they name is the one written, a file a dangling
// link names included. Empty on success, else the reason.
std::string ReplaceSettingsFile(const std::string& path, std::string_view text);

// Writes settings' sharing lines into the settings file at path (UTF-8), every other line
// kept (WithSharingSettings). A file that exists but cannot be read whole is not written,
// as its other lines would be lost, nor is a read-only one. Empty on success, else why.
std::string SaveSharingSettings(const std::string& path, const ShareSettings& settings);

}  // namespace selvano
