#include "settings/share_settings.h"

#include <gtest/gtest.h>

#include <sstream>

#include "settings/settings_file.h"

namespace selvano {
namespace {

ShareSettings Read(const std::string& text) {
    ShareSettings settings;
    std::istringstream in(text);
    ApplySettingsStream(in, [&](const SettingsEffect& e) { ApplySettingsEffect(e, settings); });
    return settings;
}

TEST(ShareSettings, EveryServerLineAddsOneAndTheRestIsTaken) {
    const ShareSettings settings = Read(
        "IMAGE_PATH=/srv/\nSHARE=ON\nSHARE_URL=https://a.example/\nCALLSIGN=K1ABC\r\n"
        "SHARE_URL=http://b.example/x\nLATITUDE=41.8N\nLONGITUDE=12.34W\nNORAD_ID=99123\n");
    EXPECT_TRUE(settings.on);
    EXPECT_EQ(settings.urls,
              (std::vector<std::string>{"https://a.example/", "http://b.example/x"}));
    EXPECT_EQ(settings.callSign, "K1ABC");
    EXPECT_EQ(settings.latitude, 41.8);
    EXPECT_EQ(settings.longitude, -12.34);
    EXPECT_EQ(settings.noradId, 99123);
    EXPECT_TRUE(SharingReady(settings));
}

// Nothing is sent before the operator turns sharing on and sets everything it needs.
TEST(ShareSettings, OffUntilSwitchedOnAndComplete) {
    const std::string complete =
        "SHARE_URL=https://a.example/\nCALLSIGN=K1ABC\nLATITUDE=1\nLONGITUDE=2\nNORAD_ID=3\n";
    EXPECT_FALSE(SharingReady(Read(complete)));
    EXPECT_TRUE(SharingReady(Read(complete + "SHARE=ON\n")));
    EXPECT_FALSE(SharingReady(Read(complete + "SHARE=ON\nSHARE=OFF\n")));

    const ShareSettings empty = Read("SHARE=ON\n");
    EXPECT_FALSE(SharingReady(empty));
    EXPECT_EQ(MissingForSharing(empty).size(), 4u);
    EXPECT_EQ(MissingForSharing(Read("SHARE_URL=https://a.example/\nLATITUDE=1\nLONGITUDE=2\n"
                                     "NORAD_ID=3\n")),
              std::vector<std::string>{"CALLSIGN (your call sign)"});
}

}  // namespace
}  // namespace selvano
