#include "settings/settings_file.h"

#include <gtest/gtest.h>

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

const ScreenshotSettings kDefaults{"/opt/selvano/", true};

class SettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::path(testing::TempDir()) / ("settings_" + testing_support::CurrentTestName());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& bytes) {
        const fs::path path = folder_ / "conf.ini";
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
    EXPECT_EQ(ReadSettings(Write(""), settings), SettingsReadResult::Read);
    EXPECT_EQ(settings.ImagePath, kDefaults.ImagePath);
    EXPECT_TRUE(settings.screenshotButtonVisible);
}

TEST_F(SettingsFile, CrLfLinesAfterAByteOrderMarkAreApplied) {
    ScreenshotSettings settings = kDefaults;
    ReadSettings(Write("\xEF\xBB\xBFSCREENSHOT=NO\r\nIMAGE_PATH=/srv/Shots/\r\n"), settings);
    EXPECT_EQ(settings.ImagePath, "/srv/Shots/");  // no CR left at the end
    EXPECT_FALSE(settings.screenshotButtonVisible);
}

TEST_F(SettingsFile, CommentRightAfterTheByteOrderMarkStaysAComment) {
    ScreenshotSettings settings = kDefaults;
    ReadSettings(Write("\xEF\xBB\xBF#SCREENSHOT=NO\n"), settings);
    EXPECT_TRUE(settings.screenshotButtonVisible);
}

TEST_F(SettingsFile, LfLinesAndALastLineWithoutLineEndAreApplied) {
    ScreenshotSettings settings = kDefaults;
    ReadSettings(Write("IMAGE_PATH=/a/\n\nSCREENSHOT=YES\nSCREENSHOT=NO"), settings);
    EXPECT_EQ(settings.ImagePath, "/a/");
    EXPECT_FALSE(settings.screenshotButtonVisible);
}

TEST_F(SettingsFile, FolderInsteadOfAFileChangesNothing) {
    fs::create_directories(folder_ / "conf.ini");
    ScreenshotSettings settings = kDefaults;
    EXPECT_NE(ReadSettings((folder_ / "conf.ini").string(), settings), SettingsReadResult::Read);
    EXPECT_EQ(settings.ImagePath, kDefaults.ImagePath);
    EXPECT_TRUE(settings.screenshotButtonVisible);
}

// Hands out its text, then fails as a disk or network share might.
class FailingAfterText : public std::streambuf {
  public:
    explicit FailingAfterText(std::string text) : text_(std::move(text)) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

  protected:
    int_type underflow() override { throw std::ios_base::failure("device gone"); }

  private:
    std::string text_;
};

TEST(SettingsStream, ReadFailingPartWayKeepsTheLinesAppliedBefore) {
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
    const ProgramPaths root = ProgramFolderPaths("/", '/');
    EXPECT_EQ(root.ImagePath, "/");
    EXPECT_EQ(root.ConfigPath, "/conf.ini");
}

}  // namespace
}  // namespace selvano
