// What the lines of the settings file "conf.ini" do, as plain text processing.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace selvano {

// The line sets the prefix of every screenshot file name (IMAGE_PATH=...).
struct SetImagePath {
    std::string value;
    bool operator==(const SetImagePath&) const = default;
};

// The line shows or hides the screenshot button (SCREENSHOT=...).
struct SetScreenshotButtonVisible {
    bool visible = true;
    bool operator==(const SetScreenshotButtonVisible&) const = default;
};

// Sharing received frames with telemetry servers.
struct SetSharing {  // SHARE=ON or OFF
    bool on = false;
    bool operator==(const SetSharing&) const = default;
};
struct AddShareUrl {  // SHARE_URL=...: every such line adds a server
    std::string url;
    bool operator==(const AddShareUrl&) const = default;
};
struct SetCallSign {  // CALLSIGN=...
    std::string callSign;
    bool operator==(const SetCallSign&) const = default;
};
struct SetLatitude {  // LATITUDE=41.80N, 41.80 or -33.4 (degrees, north positive)
    double degrees = 0;
    bool operator==(const SetLatitude&) const = default;
};
struct SetLongitude {  // LONGITUDE=12.34E, 12.34 or -70.5 (degrees, east positive)
    double degrees = 0;
    bool operator==(const SetLongitude&) const = default;
};
struct SetNoradId {  // NORAD_ID=...
    long id = 0;
    bool operator==(const SetNoradId&) const = default;
};

// A sharing key whose value the telemetry database would refuse ("LATITUDE = 41,80", a
// call sign over kCallSignLimit characters): the key stays unset, and why is told.
struct RefusedSetting {
    std::string key;
    std::string why;  // "LATITUDE = 41,80 is not a latitude (...)"
    bool operator==(const RefusedSetting&) const = default;
};

// The longest call sign the telemetry database stores, in characters.
inline constexpr std::size_t kCallSignLimit = 45;

// The station's height for pass prediction.
struct SetAltitude {  // ALTITUDE=120 or 120m (metres above the WGS-84 ellipsoid)
    double metres = 0;
    bool operator==(const SetAltitude&) const = default;
};
struct SetTleFile {  // TLE_FILE=...: the satellite's two-line element sets
    std::string path;
    bool operator==(const SetTleFile&) const = default;
};

// The archive on a PostgreSQL server shared by several stations, instead of the file in
// the data folder: ARCHIVE_SERVER=host=db.example.org dbname=archive user=k1abc, a libpq
// connection string (or a postgresql:// address) kept as written. It may hold a password:
// the program never shows it. An empty value goes back to the file.
struct SetArchiveServer {
    std::string connection;
    bool operator==(const SetArchiveServer&) const = default;
};

using SettingsEffect = std::variant<SetImagePath, SetScreenshotButtonVisible, SetSharing,
                                    AddShareUrl, SetCallSign, SetLatitude, SetLongitude, SetNoradId,
                                    RefusedSetting, SetAltitude, SetTleFile, SetArchiveServer>;

// The effect of one line (given without its line end), or nothing for a comment, a line
// without "=" or an unknown key. The line is KEY=VALUE split at the first "="; spaces (and
// only spaces) around key and value are dropped. Keys, and the SCREENSHOT value, are
// compared in capitals (ASCII letters only); the IMAGE_PATH value keeps the case it was
// written in, as file names may depend on it; so do TLE_FILE's and ARCHIVE_SERVER's. Only a "#" as
// the very first character makes a comment. A position or a NORAD number that is not a number in
// range, or a call sign too long or holding control characters, is a RefusedSetting; an
// empty one has no effect. An altitude that is not a number of metres from -500 to 10000
// has no effect.
std::optional<SettingsEffect> SettingsLineEffect(std::string_view line);

// The key of a KEY=VALUE line in capitals, as SettingsLineEffect reads it; nothing for a
// comment or a line without "=".
std::optional<std::string> SettingsLineKey(std::string_view line);

// Whether key (in capitals) is one of the sharing keys.
bool IsSharingKey(std::string_view key);

// Why a call sign cannot be sent (too long, control characters), or nothing when it can.
std::optional<std::string> CallSignProblem(std::string_view callSign);

// The effects of a sequence of lines, in the order the reader applies them.
std::vector<SettingsEffect> SettingsEffects(std::span<const std::string> lines);

}  // namespace selvano
