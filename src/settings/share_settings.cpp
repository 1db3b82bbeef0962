/*
 * Folds setting effects into ShareSettings and decides whether sharing can start.
 * ApplySettingsEffect stores the value first. Then, for CALLSIGN, LATITUDE, LONGITUDE and
 * NORAD_ID, it drops any earlier refusal of that key, and if the new effect is itself a refusal it
 * records it and clears the value. MissingForSharing lists only settings that are unset and not
 * refused. SharingReady also requires SHARE to be on and no refusal to remain.
 */
#include "settings/share_settings.h"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace selvano {

void ApplySettingsEffect(const SettingsEffect& effect, ShareSettings& settings) {
    // Effects such as SetImagePath or SetAltitude match nothing here, and their key below is
    // empty, so they change nothing.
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
    // A later line of the key replaces what an earlier one did, a refused value included.
    const auto key = std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, SetCallSign>)
                return "CALLSIGN";
            if constexpr (std::is_same_v<E, SetLatitude>)
                return "LATITUDE";
            if constexpr (std::is_same_v<E, SetLongitude>)
                return "LONGITUDE";
            if constexpr (std::is_same_v<E, SetNoradId>)
                return "NORAD_ID";
            if constexpr (std::is_same_v<E, RefusedSetting>)
                return e.key;
            return {};
        },
        effect);
    if (key.empty()) {
        return;
    }
    // LATITUDE=41,80 followed by LATITUDE=41.80N removes the refusal and leaves 41.8. In the
    // reverse order, the latitude is reset and only the refusal remains.
    std::erase_if(settings.refused, [&](const RefusedSetting& r) { return r.key == key; });
    if (const auto* refused = std::get_if<RefusedSetting>(&effect)) {
        settings.refused.push_back(*refused);
        if (key == "CALLSIGN") {
            settings.callSign.clear();
        } else if (key == "LATITUDE") {
            settings.latitude.reset();
        } else if (key == "LONGITUDE") {
            settings.longitude.reset();
        } else if (key == "NORAD_ID") {
            settings.noradId.reset();
        }
    }
}

std::vector<std::string> MissingForSharing(const ShareSettings& settings) {
    const auto refused = [&](std::string_view key) {
        return std::any_of(settings.refused.begin(), settings.refused.end(),
                           [&](const RefusedSetting& r) { return r.key == key; });
    };
    std::vector<std::string> missing;
    if (settings.urls.empty()) {
        missing.emplace_back("SHARE_URL (a server's http or https address)");
    }
    // A refused key is not listed as missing because its refusal already explains it; SharingReady
    // still fails through the refused list.
    if (settings.callSign.empty() && !refused("CALLSIGN")) {
        missing.emplace_back("CALLSIGN (your call sign)");
    }
    // Both halves of the position share one entry, so a missing latitude and a missing longitude
    // give one line, not two.
    if ((!settings.latitude && !refused("LATITUDE")) ||
        (!settings.longitude && !refused("LONGITUDE"))) {
        missing.emplace_back("LATITUDE and LONGITUDE (your station's position)");
    }
    if (!settings.noradId && !refused("NORAD_ID")) {
        missing.emplace_back("NORAD_ID (the satellite's catalogue number)");
    }
    return missing;
}

bool SharingReady(const ShareSettings& settings) {
    return settings.on && MissingForSharing(settings).empty() && settings.refused.empty();
}

}  // namespace selvano
