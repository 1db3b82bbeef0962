#include "settings/share_settings.h"

namespace selvano {

void ApplySettingsEffect(const SettingsEffect& effect, ShareSettings& settings) {
    if (const auto* sharing = std::get_if<SetSharing>(&effect)) {
        settings.on = sharing->on;
    } else if (const auto* url = std::get_if<AddShareUrl>(&effect)) {
        settings.urls.push_back(url->url);
    } else if (const auto* callSign = std::get_if<SetCallSign>(&effect)) {
        settings.callSign = callSign->callSign;
    } else if (const auto* latitude = std::get_if<SetLatitude>(&effect)) {
        settings.latitude = latitude->degrees;
    } else if (const auto* longitude = std::get_if<SetLongitude>(&effect)) {
        settings.longitude = longitude->degrees;
    } else if (const auto* norad = std::get_if<SetNoradId>(&effect)) {
        settings.noradId = norad->id;
    }
}

std::vector<std::string> MissingForSharing(const ShareSettings& settings) {
    std::vector<std::string> missing;
    if (settings.urls.empty()) {
        missing.emplace_back("SHARE_URL (a server's http or https address)");
    }
    if (settings.callSign.empty()) {
        missing.emplace_back("CALLSIGN (your call sign)");
    }
    if (!settings.latitude || !settings.longitude) {
        missing.emplace_back("LATITUDE and LONGITUDE (your station's position)");
    }
    if (!settings.noradId) {
        missing.emplace_back("NORAD_ID (the satellite's catalogue number)");
    }
    return missing;
}

bool SharingReady(const ShareSettings& settings) {
    return settings.on && MissingForSharing(settings).empty();
}

}  // namespace selvano
