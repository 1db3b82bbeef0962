/*
 * Tests how the settings file is read into ScreenshotSettings. ReadSettings opens a path and
 * applies its KEY=VALUE lines, ApplySettingsStream applies lines from any istream, and both return
 * a SettingsReadResult that SettingsProblemText turns into a message naming the path. The fixture
 * gives each test its own emptied folder under the test temp directory, named after the test.
 * Further tests cover the program folder paths, the default screenshot prefix and the imagePathSet
 * flag.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <ios>
#include <istream>
#include <streambuf>
#include <string>

#include "common/test_name.h"
#include "settings/program_paths.h"

namespace selvano {
namespace {

namespace fs = std::filesystem;

// The values every test starts from, so that a test can see whether a read changed them.
const ScreenshotSettings kDefaults{"/opt/selvano/", true};

class SettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::path(testing::TempDir()) / ("settings_" + testing_support::CurrentTestName());
        // Clears anything left behind by an earlier run that ended before TearDown.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& bytes) {
        const fs::path path = folder_ / "conf.ini";
        // Binary mode writes a BOM and CRLF byte for byte. The temporary stream closes at the end
        // of the statement, before the file is read.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path folder_;
};

TEST_F(SettingsFile, MissingFileChangesNothing) {
    ScreenshotSettings settings = kDefaults;
    EXPECT_EQ(ReadSettings((folder_ / "conf.ini").string(), settings),
              SettingsReadResult::NotOpened);
    EXPECT_EQ(settings.ImagePath, kDefaults.ImagePath);
    EXPECT_TRUE(settings.screenshotButtonVisible);
}

TEST_F(SettingsFile, EmptyFileChangesNothing) {
    ScreenshotSettings settings = kDefaults;
    // An empty file is a successful read with nothing applied, not an error.
    EXPECT_EQ(ReadSettings(Write(""), settings), SettingsReadResult::Read);
    EXPECT_EQ(settings.ImagePath, kDefaults.ImagePath);
    EXPECT_TRUE(settings.screenshotButtonVisible);
}

TEST_F(SettingsFile, CrLfLinesAfterAByteOrderMarkAreApplied) {
    ScreenshotSettings settings = kDefaults;
    // The BOM is skipped and each CR is dropped before the value is stored.
    ReadSettings(Write("\xEF\xBB\xBFSCREENSHOT=NO\r\nIMAGE_PATH=/srv/Shots/\r\n"), settings);
    EXPECT_EQ(settings.ImagePath, "/srv/Shots/");  // no CR left at the end
    EXPECT_FALSE(settings.screenshotButtonVisible);
}

TEST_F(SettingsFile, CommentRightAfterTheByteOrderMarkStaysAComment) {
    ScreenshotSettings settings = kDefaults;
    // The BOM is taken off before the # is checked, so the line stays a comment.
    ReadSettings(Write("\xEF\xBB\xBF#SCREENSHOT=NO\n"), settings);
    EXPECT_TRUE(settings.screenshotButtonVisible);
}

TEST_F(SettingsFile, LfLinesAndALastLineWithoutLineEndAreApplied) {
    ScreenshotSettings settings = kDefaults;
    // Lines apply in order, so a later SCREENSHOT line wins over an earlier one. The blank line is
    // skipped, and the last line counts without its line end.
    ReadSettings(Write("IMAGE_PATH=/a/\n\nSCREENSHOT=YES\nSCREENSHOT=NO"), settings);
    EXPECT_EQ(settings.ImagePath, "/a/");
    EXPECT_FALSE(settings.screenshotButtonVisible);
}

// What stands at the settings file's name instead of a short regular file.
struct UnreadableSettings {
    const char* what;
    // Builds the object that stands at the settings path.
    void (*make)(const fs::path& confIni);
    SettingsReadResult result;
};

void PrintTo(const UnreadableSettings& c, std::ostream* os) {
    *os << c.what;
}

class SettingsFileNotRead : public SettingsFile,
                            public testing::WithParamInterface<UnreadableSettings> {};

// Reading must neither block nor fill memory, and must not take any line of the file.
TEST_P(SettingsFileNotRead, KeepsTheDefaultsAndSaysWhy) {
    const fs::path confIni = folder_ / "conf.ini";
    GetParam().make(confIni);
    ScreenshotSettings settings = kDefaults;
    EXPECT_EQ(ReadSettings(confIni.string(), settings), GetParam().result);
    EXPECT_EQ(settings.ImagePath, kDefaults.ImagePath);
    EXPECT_TRUE(settings.screenshotButtonVisible);
    // Every refusal message must name the path it was about.
    EXPECT_NE(SettingsProblemText(GetParam().result, confIni.string()).find(confIni.string()),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileNotRead,
    testing::Values(UnreadableSettings{"folder",
                                       [](const fs::path& p) { fs::create_directories(p); },
                                       SettingsReadResult::NotRegularFile},
                    UnreadableSettings{"one byte too long",
                                       [](const fs::path& p) {
                                           // The two lines are 14 + 15 = 29 bytes, and the padding
                                           // adds kSettingsFileLimit - 28, which makes the limit
                                           // plus one byte. The lines at its start must not be
                                           // applied.
                                           std::ofstream(p, std::ios::binary)
                                               << "SCREENSHOT=NO\nIMAGE_PATH=/x/\n"
                                               << std::string(kSettingsFileLimit - 28, '#');
                                       },
                                       SettingsReadResult::TooLarge}));

#ifndef _WIN32  // named pipes and devices as POSIX systems have them
INSTANTIATE_TEST_SUITE_P(SpecialFiles, SettingsFileNotRead,
                         testing::Values(UnreadableSettings{"pipe without a writer",
                                                            [](const fs::path& p) {
                                                                // Opening a pipe that has no writer for reading
                                                                // waits for a writer. The test therefore ends only
                                                                // if the pipe is refused as not regular.
                                                                ASSERT_EQ(::mkfifo(p.c_str(), 0600),
                                                                          0);
                                                            },
                                                            SettingsReadResult::NotRegularFile},
                                         UnreadableSettings{"link to an endless device",
                                                            [](const fs::path& p) {
                                                                // The link leads to a device that never ends, so
                                                                // reading through it would never stop.
                                                                fs::create_symlink("/dev/zero", p);
                                                            },
                                                            SettingsReadResult::NotRegularFile}));
#endif

TEST_F(SettingsFile, LinkToAFileAndAFileAtTheSizeLimitAreRead) {
    const std::string lines = "SCREENSHOT=NO\nIMAGE_PATH=/x/\n";
    const fs::path target = folder_ / "settings.txt";
    // 29 bytes of lines plus kSettingsFileLimit - 29 bytes of padding, exactly at the limit.
    std::ofstream(target, std::ios::binary)
        << lines << std::string(kSettingsFileLimit - lines.size(), '#');
    try {
        // create_symlink throws filesystem_error where links cannot be made, and the test is then
        // skipped.
        fs::create_symlink(target, folder_ / "conf.ini");
    } catch (const fs::filesystem_error& error) {
        // Windows makes symbolic links only with a privilege, and Wine not at all.
        GTEST_SKIP() << "no symbolic link on this system: " << error.what();
    }
    ScreenshotSettings settings = kDefaults;
    EXPECT_EQ(ReadSettings((folder_ / "conf.ini").string(), settings), SettingsReadResult::Read);
    EXPECT_EQ(settings.ImagePath, "/x/");
    EXPECT_FALSE(settings.screenshotButtonVisible);
    // A successful read has no problem text.
    EXPECT_EQ(SettingsProblemText(SettingsReadResult::Read, "conf.ini"), "");
}

// Hands out its text, then fails as a disk or network share might.
class FailingAfterText : public std::streambuf {
  public:
    explicit FailingAfterText(std::string text) : text_(std::move(text)) {
        // The whole text becomes the get area at once, so input is read from text_ until it runs
        // out.
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

  protected:
    // Called only once the get area is used up, so every byte of the text is handed out before the
    // failure.
    int_type underflow() override { throw std::ios_base::failure("device gone"); }

  private:
    // setg points into this string, so it has to live as long as the buffer does.
    std::string text_;
};

TEST(SettingsStream, ReadFailingPartWayKeepsTheLinesAppliedBefore) {
    // The third line has no line end, so it is still incomplete when the failure comes.
    FailingAfterText source("IMAGE_PATH=/a/\r\nSCREENSHOT=NO\r\nIMAGE_PATH=/b/long");
    std::istream in(&source);
    ScreenshotSettings settings = kDefaults;
    EXPECT_EQ(ApplySettingsStream(in, settings), SettingsReadResult::ReadFailed);
    EXPECT_EQ(settings.ImagePath, "/a/");  // the line cut short is not applied
    EXPECT_FALSE(settings.screenshotButtonVisible);
}

TEST(ProgramFolderPaths, AppendTheSeparatorAndTheFileName) {
    const ProgramPaths linux = ProgramFolderPaths("/opt/selvano", '/');
    EXPECT_EQ(linux.ImagePath, "/opt/selvano/");
    EXPECT_EQ(linux.ConfigPath, "/opt/selvano/conf.ini");
    const ProgramPaths windows = ProgramFolderPaths("C:\\Selvano", '\\');
    EXPECT_EQ(windows.ImagePath, "C:\\Selvano\\");
    EXPECT_EQ(windows.ConfigPath, "C:\\Selvano\\conf.ini");
    // A folder that already ends in the separator gets no second one, so "/" gives "/conf.ini".
    const ProgramPaths root = ProgramFolderPaths("/", '/');
    EXPECT_EQ(root.ImagePath, "/");
    EXPECT_EQ(root.ConfigPath, "/conf.ini");
}

TEST(DefaultScreenshotPrefix, ProgramFolderWhileWritableElseThePicturesFolder) {
    struct Case {
        bool writable;
        std::string_view pictures;
        char separator;
        std::string expected;
    };
    for (const Case& c : {
             // A writable program folder is used as given. Otherwise the pictures folder gets a
             // separator added unless it already ends in one, and an empty one falls back to the
             // program folder.
             Case{true, "/home/op/Pictures", '/', "/usr/bin/"},
             Case{false, "/home/op/Pictures", '/', "/home/op/Pictures/"},
             Case{false, "/home/op/Pictures/", '/', "/home/op/Pictures/"},
             Case{false, "C:\\Users\\op\\Pictures", '\\', "C:\\Users\\op\\Pictures\\"},
             Case{false, "", '/', "/usr/bin/"},  // no pictures folder known: nothing better
         }) {
        EXPECT_EQ(DefaultScreenshotPrefix("/usr/bin/", c.writable, c.pictures, c.separator),
                  c.expected)
            << c.writable << " " << c.pictures;
    }
}

TEST_F(SettingsFile, OnlyAnImagePathLineCountsAsNamingTheFolder) {
    ScreenshotSettings settings = kDefaults;
    // A SCREENSHOT line alone leaves the flag unset.
    ReadSettings(Write("SCREENSHOT=YES\n"), settings);
    EXPECT_FALSE(settings.imagePathSet);
    // The same settings object is read again, and the IMAGE_PATH line sets the flag.
    ReadSettings(Write("IMAGE_PATH=/a/\n"), settings);
    EXPECT_TRUE(settings.imagePathSet);
}

}  // namespace
}  // namespace selvano
