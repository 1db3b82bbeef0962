/*
 * Checks share addresses and builds the requests for a received frame. IsShareableUrl decides
 * which configured addresses RequestsFor turns into one request each, all sharing one form body
 * and one identity, and which ones ShareSetupProblems reports, with any password removed by
 * WithoutPassword.
 */
#include "share/share_requests.h"

#include <algorithm>

namespace selvano {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsShareableUrl(std::string_view url) {
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (StartsWithNoCase(url, scheme)) {
            const std::string_view rest = url.substr(scheme.size());
            return !rest.empty() && rest.front() != '/' &&
                   rest.find_first_of(" \t\r\n") == std::string_view::npos;
        }
    }
    return false;
}

std::string WithoutPassword(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return std::string(url);
    }
    const std::size_t hostStart = scheme + 3;
    const std::size_t hostEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
    const std::size_t at = url.substr(0, hostEnd).rfind('@');
    if (at == std::string_view::npos || at < hostStart) {
        return std::string(url);
    }
    const std::size_t colon = url.substr(0, at).find(':', hostStart);
    // A user with no password is returned unchanged.
    if (colon == std::string_view::npos) {
        return std::string(url);
    }
    return std::string(url.substr(0, colon)) + std::string(url.substr(at));
}

Station StationOf(const ShareSettings& settings) {
    // A missing position or NORAD id is sent as 0.
    return {.callSign = settings.callSign,
            .latitude = settings.latitude.value_or(0),
            .longitude = settings.longitude.value_or(0),
            .noradId = settings.noradId.value_or(0)};
}

std::vector<ShareRequest> RequestsFor(const ReceivedFrame& frame, const ShareSettings& settings,
                                      std::string_view version) {
    const Station station = StationOf(settings);
    const std::string body = SidsFormBody(frame, station, version);
    // The same line at the same time from the same station is the same frame, whichever
    // program version sends it.
    const std::string identity = FormEncoded(station.callSign) + '&' +
                                 FormatReceptionTime(frame.time) + '&' + FormEncoded(frame.line);
    std::vector<ShareRequest> requests;
    for (const std::string& url : settings.urls) {
        // Unshareable addresses are skipped here without a word; ShareSetupProblems names them.
        if (IsShareableUrl(url)) {
            requests.push_back({url, body, identity, frame.time});
        }
    }
    return requests;
}

std::vector<std::string> ShareSetupProblems(const ShareSettings& settings) {
    std::vector<std::string> problems;
    for (const std::string& missing : MissingForSharing(settings)) {
        problems.push_back(missing + " is not set");
    }
    for (const RefusedSetting& refused : settings.refused) {
        problems.push_back(refused.why);
    }
    for (const std::string& url : settings.urls) {
        if (!IsShareableUrl(url)) {
            // The password is removed so that it never appears in the message.
            problems.push_back("SHARE_URL " + WithoutPassword(url) +
                               " is not an http or https address");
        }
    }
    return problems;
}

}  // namespace selvano
