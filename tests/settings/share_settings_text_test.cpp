#include "settings/share_settings_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/scratch_folder.h"

namespace selvano {
namespace {

ShareSettings Station() {
    ShareSettings settings;
    settings.on = true;
    settings.urls = {"https://a.example/api/", "http://b.example/x"};
    settings.callSign = "K1ABC";
    settings.latitude = 41.8;
    settings.longitude = -12.34;
    settings.noradId = 99123;
    return settings;
}

constexpr const char* kStationLines =
    "SHARE = ON\nSHARE_URL = https://a.example/api/\nSHARE_URL = http://b.example/x\n"
    "CALLSIGN = K1ABC\nLATITUDE = 41.8\nLONGITUDE = -12.34\nNORAD_ID = 99123\n";

TEST(SharingSettingsText, ReplacesOnlyTheSharingLines) {
    const struct {
        const char* what;
        std::string before;
        std::string after;
    } cases[] = {
        {"no file yet", "", kStationLines},
        {"other keys and comments stay",
         "# my station\nIMAGE_PATH=/srv/Shots/\nshare_url=http://old.example/\nSCREENSHOT=NO\n"
         "CallSign = OLD\n",
         std::string("# my station\nIMAGE_PATH=/srv/Shots/\nSCREENSHOT=NO\n") + kStationLines},
        {"a last line without its end", "SCREENSHOT=NO",
         std::string("SCREENSHOT=NO\n") + kStationLines},
        {"CR LF and a byte-order mark", "\xEF\xBB\xBFSHARE=OFF\r\nIMAGE_PATH=/x/\r\n",
         "\xEF\xBB\xBFIMAGE_PATH=/x/\r\nSHARE = ON\r\nSHARE_URL = https://a.example/api/\r\n"
         "SHARE_URL = http://b.example/x\r\nCALLSIGN = K1ABC\r\nLATITUDE = 41.8\r\n"
         "LONGITUDE = -12.34\r\nNORAD_ID = 99123\r\n"},
        // a commented-out key is a comment, not a key
        {"comments keep their keys", "#SHARE_URL=http://x/\n",
         std::string("#SHARE_URL=http://x/\n") + kStationLines},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithSharingSettings(c.before, Station()), c.after) << c.what;
    }
}

TEST(SharingSettingsText, TheFileIsReplacedWholeAndALinkKept) {
#ifdef _WIN32
    GTEST_SKIP() << "links need privileges on Windows";
#endif
    testing_support::ScratchFolder scratch;
    const std::string real = scratch.Write("real.ini", "IMAGE_PATH=/x/\n");
    const auto link = scratch.Path() / "conf.ini";
    std::filesystem::create_symlink(real, link);

    EXPECT_EQ(ReplaceSettingsFile(link.string(), "SHARE = OFF\n"), "");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::ifstream in(real);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "SHARE = OFF\n");
    EXPECT_FALSE(std::filesystem::exists(real + ".new"));

    EXPECT_EQ(ReplaceSettingsFile((scratch.Path() / "new/folder/conf.ini").string(), "A=1\n"), "");
    EXPECT_TRUE(std::filesystem::exists(scratch.Path() / "new/folder/conf.ini"));
}

}  // namespace
}  // namespace selvano
