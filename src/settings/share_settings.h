// The settings of sharing received frames with telemetry servers, from conf.ini.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/settings_lines.h"

namespace selvano {

struct ShareSettings {
    bool on = false;  // the operator turned sharing on
    std::vector<std::string> urls;
    std::string callSign;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<long> noradId;
    // Keys whose values would be refused, with why; such a key counts as not set, and is
    // told rather than called missing.
    std::vector<RefusedSetting> refused;
};

void ApplySettingsEffect(const SettingsEffect& effect, ShareSettings& settings);

// What is still to be set before frames can be shared, as the settings' keys with what
// they hold ("SHARE_URL (a server's address)"); empty when everything is there. A refused
// value is not missing: it is in refused. Sharing stays off until nothing is missing and
// nothing refused, even when SHARE=ON.
std::vector<std::string> MissingForSharing(const ShareSettings& settings);

// Sharing is on, nothing is missing and nothing refused.
bool SharingReady(const ShareSettings& settings);

}  // namespace selvano
