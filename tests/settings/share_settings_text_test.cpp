#include "settings/share_settings_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/scratch_folder.h"
#include "settings/settings_file.h"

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

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Saving the sharing settings never costs the operator a line, a permission or a file.
TEST(SharingSettingsText, SavingKeepsWhatTheOperatorHas) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permissions and links";
#endif
    namespace fs = std::filesystem;
    testing_support::ScratchFolder scratch;
    const std::string mine = "# mine\nIMAGE_PATH=/x/\nSCREENSHOT=NO\n";

    // Kept private: the call sign and position stay the user's alone.
    const std::string priv = scratch.Write("private.ini", mine);
    fs::permissions(priv, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(SaveSharingSettings(priv, Station()), "");
    EXPECT_EQ(fs::status(priv).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(FileText(priv), mine + kStationLines);

    // Read-only: refused, left as it was.
    const std::string locked = scratch.Write("locked.ini", mine);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_NE(SaveSharingSettings(locked, Station()).find("read-only"), std::string::npos);
    EXPECT_EQ(FileText(locked), mine);

    // Not readable whole: not written, so none of its lines are lost.
    const std::string huge = scratch.Write("huge.ini", std::string(kSettingsFileLimit + 1, '#'));
    EXPECT_NE(SaveSharingSettings(huge, Station()).find("cannot be read"), std::string::npos);
    EXPECT_EQ(fs::file_size(huge), kSettingsFileLimit + 1);

    // A dangling link: the file it names is made, the link stays.
    const auto dangling = scratch.Path() / "conf.ini";
    fs::create_symlink(scratch.Path() / "elsewhere.ini", dangling);
    EXPECT_EQ(SaveSharingSettings(dangling.string(), Station()), "");
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(FileText(scratch.Path() / "elsewhere.ini"), kStationLines);

    // The operator's own conf.ini.new is not ours to touch.
    const std::string draft = scratch.Write("elsewhere.ini.new", "my draft\n");
    EXPECT_EQ(SaveSharingSettings(dangling.string(), Station()), "");
    EXPECT_EQ(FileText(draft), "my draft\n");
    for (const auto& item : fs::directory_iterator(scratch.Path())) {
        EXPECT_EQ(item.path().filename().string().find(".tmp"), std::string::npos);
    }
}

}  // namespace
}  // namespace selvano
