#include "settings/settings_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace selvano {
namespace {

struct LineCase {
    std::string line;
    std::optional<SettingsEffect> effect;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

const SettingsEffect kShow = SetScreenshotButtonVisible{true};
const SettingsEffect kHide = SetScreenshotButtonVisible{false};
SettingsEffect Path(const char* value) {
    return SetImagePath{value};
}

// A value the telemetry database would refuse: the key is named with its value and what it
// should be.
constexpr const char* kLatitude = "a latitude (degrees up to 90: 41.80N, -33.5)";
constexpr const char* kLongitude = "a longitude (degrees up to 180: 12.34E, -70.5)";
constexpr const char* kNorad = "a catalogue number (99123)";
SettingsEffect Refused(const char* key, const char* value, const char* what) {
    return RefusedSetting{key, std::string(key) + " = " + value + " is not " + what};
}

class SettingsLine : public testing::TestWithParam<LineCase> {};

TEST_P(SettingsLine, HasTheExpectedEffect) {
    EXPECT_EQ(SettingsLineEffect(GetParam().line), GetParam().effect);
}

INSTANTIATE_TEST_SUITE_P(
    ScreenshotKey, SettingsLine,
    testing::Values(LineCase{"screenshot = yes", kShow}, LineCase{"SCREENSHOT=YES", kShow},
                    LineCase{"Screenshot=Yes", kShow}, LineCase{"SCREENSHOT=NO", kHide},
                    LineCase{"SCREENSHOT=", kHide}, LineCase{"SCREENSHOT=Y", kHide},
                    LineCase{"SCREENSHOT=YES!", kHide},
                    // only spaces are trimmed: a tab stays part of value or key
                    LineCase{"SCREENSHOT=\tYES", kHide}, LineCase{"SCREENSHOT\t=YES", std::nullopt},
                    LineCase{"SCREENSHOT=YES=NO", kHide}));

INSTANTIATE_TEST_SUITE_P(
    ImagePathKey, SettingsLine,
    testing::Values(
        // the value keeps the operator's capitals: folder names are case-sensitive
        LineCase{"IMAGE_PATH = d:\\Sat Pics\\", Path("d:\\Sat Pics\\")},
        LineCase{"image_path=/home/op/Shots/", Path("/home/op/Shots/")},
        LineCase{"IMAGE_PATH=C:\\A=B\\", Path("C:\\A=B\\")},
        LineCase{"IMAGE_PATH=C:\\SHOTS", Path("C:\\SHOTS")}, LineCase{"IMAGE_PATH=", Path("")},
        LineCase{"IMAGE_PATH=   ", Path("")}, LineCase{"  IMAGE_PATH  =/x/", Path("/x/")},
        LineCase{"IMAGE_PATH=\t/x/ ", Path("\t/x/")},
        LineCase{"IMAGE_PATH=/données/Écran/", Path("/données/Écran/")}));

INSTANTIATE_TEST_SUITE_P(
    SharingKeys, SettingsLine,
    testing::Values(
        LineCase{"SHARE=ON", SetSharing{true}}, LineCase{"share = on", SetSharing{true}},
        LineCase{"SHARE=OFF", SetSharing{false}}, LineCase{"SHARE=YES", SetSharing{false}},
        LineCase{"SHARE_URL = https://db.example.org/api/",
                 AddShareUrl{"https://db.example.org/api/"}},
        LineCase{"SHARE_URL=", std::nullopt},
        LineCase{"CALLSIGN=IK0/DL1abc", SetCallSign{"IK0/DL1abc"}},
        LineCase{"LATITUDE=41.80N", SetLatitude{41.8}},
        LineCase{"LATITUDE=33.5 S", SetLatitude{-33.5}},
        LineCase{"LATITUDE=-33.5", SetLatitude{-33.5}},
        LineCase{"LONGITUDE=12.34e", SetLongitude{12.34}},
        LineCase{"LONGITUDE=70.5W", SetLongitude{-70.5}},
        LineCase{"LONGITUDE=180", SetLongitude{180}},
        // out of range, contradictory or not a number: no effect
        LineCase{"LATITUDE=91", Refused("LATITUDE", "91", kLatitude)},
        LineCase{"LATITUDE=-3N", Refused("LATITUDE", "-3N", kLatitude)},
        LineCase{"LATITUDE=12.3E", Refused("LATITUDE", "12.3E", kLatitude)},
        LineCase{"LATITUDE = 41,80", Refused("LATITUDE", "41,80", kLatitude)},
        LineCase{"LATITUDE=95N", Refused("LATITUDE", "95N", kLatitude)},
        LineCase{"LONGITUDE=east", Refused("LONGITUDE", "east", kLongitude)},
        LineCase{"LONGITUDE=nan", Refused("LONGITUDE", "nan", kLongitude)},
        LineCase{"LATITUDE=", std::nullopt}, LineCase{"NORAD_ID=99123", SetNoradId{99123}},
        LineCase{"NORAD_ID=0", Refused("NORAD_ID", "0", kNorad)},
        LineCase{"NORAD_ID=12a", Refused("NORAD_ID", "12a", kNorad)},
        LineCase{"CALLSIGN=" + std::string(45, 'K'), SetCallSign{std::string(45, 'K')}},
        LineCase{"CALLSIGN=" + std::string(46, 'K'),
                 RefusedSetting{"CALLSIGN", "CALLSIGN: a call sign has at most 45 characters"}},
        LineCase{"CALLSIGN=K1\tABC",
                 RefusedSetting{"CALLSIGN", "CALLSIGN: a call sign holds no control characters"}}));

INSTANTIATE_TEST_SUITE_P(
    StationKeys, SettingsLine,
    testing::Values(LineCase{"ALTITUDE=120", SetAltitude{120}},
                    LineCase{"altitude = 35.5 m", SetAltitude{35.5}},
                    LineCase{"ALTITUDE=-20M", SetAltitude{-20}},
                    // not a height a station stands at, or not a number: no effect
                    LineCase{"ALTITUDE=12000", std::nullopt},
                    LineCase{"ALTITUDE=nan", std::nullopt}, LineCase{"ALTITUDE=m", std::nullopt},
                    LineCase{"ALTITUDE=120ft", std::nullopt},
                    // the path keeps its capitals
                    LineCase{"TLE_FILE = /home/op/TLE/Selvano.txt",
                             SetTleFile{"/home/op/TLE/Selvano.txt"}},
                    LineCase{"TLE_FILE=", std::nullopt}));

INSTANTIATE_TEST_SUITE_P(
    ArchiveKeys, SettingsLine,
    // the connection string keeps its case (a password's) and its inner "=" signs
    testing::Values(LineCase{"archive_server = host=db.Club.org dbname=Archive password=Se=cret",
                             SetArchiveServer{"host=db.Club.org dbname=Archive password=Se=cret"}},
                    LineCase{"ARCHIVE_SERVER=", SetArchiveServer{""}}));

INSTANTIATE_TEST_SUITE_P(
    IgnoredLines, SettingsLine,
    testing::Values(LineCase{"", std::nullopt}, LineCase{"#SCREENSHOT=NO", std::nullopt},
                    LineCase{"# IMAGE_PATH=/x/", std::nullopt},
                    // a "#" after a space is no comment: the key "#SCREENSHOT" is unknown
                    LineCase{" #SCREENSHOT=NO", std::nullopt}, LineCase{"IMAGE_PATH", std::nullopt},
                    LineCase{"SCREENSHOT NO", std::nullopt}, LineCase{"=YES", std::nullopt},
                    LineCase{"IMAGEPATH=/x/", std::nullopt},
                    LineCase{"IMAGE_PATH\t=/x/", std::nullopt},
                    // capitals are made of a..z only: a dotless i does not become "I"
                    LineCase{"\xC4\xB1mage_path=/x/", std::nullopt}));

TEST(SettingsEffects, KeepFileOrderSoTheLastUsableLineWins) {
    const std::vector<std::string> lines = {"SCREENSHOT=YES", "IMAGE_PATH=/a/", "# IMAGE_PATH=/c/",
                                            "SCREENSHOT=NO",  "IMAGE_PATH",     "IMAGE_PATH=/b/"};
    const std::vector<SettingsEffect> expected = {kShow, Path("/a/"), kHide, Path("/b/")};
    EXPECT_EQ(SettingsEffects(lines), expected);
}

TEST(SettingsEffects, NoLinesNoEffects) {
    EXPECT_TRUE(SettingsEffects({}).empty());
}

}  // namespace
}  // namespace selvano
