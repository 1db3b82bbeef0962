#include "follow/log_follower.h"

#include "common/scratch_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace selvano {
namespace {

namespace fs = std::filesystem;
using Change = LogFollower::Change;

class LogFollowerTest : public testing::Test {
  protected:
    void Write(const std::string& text, std::ios::openmode mode = std::ios::trunc) {
        folder_.Write("live.log", text, mode);
    }
    void Append(const std::string& text) { Write(text, std::ios::app); }

    selvano::testing_support::ScratchFolder folder_;
    const fs::path& dir_ = folder_.Path();
    const std::string path_ = (dir_ / "live.log").string();
};

TEST_F(LogFollowerTest, HandsOutTheFileThenOnlyWhatWasAppended) {
    Write("header\nSEL01");
    LogFollower follower(path_);
    auto update = follower.Poll();
    EXPECT_EQ(update.change, Change::Appended);
    EXPECT_EQ(update.text, "header\nSEL01");

    EXPECT_EQ(follower.Poll().change, Change::None);

    Append("C9868C\n");
    update = follower.Poll();
    EXPECT_EQ(update.change, Change::Appended);
    EXPECT_EQ(update.text, "C9868C\n");
}

TEST_F(LogFollowerTest, EmptyFileHasNothingYet) {
    Write("");
    LogFollower follower(path_);
    EXPECT_EQ(follower.Poll().change, Change::None);
    Append("a\n");
    EXPECT_EQ(follower.Poll().text, "a\n");
}

TEST_F(LogFollowerTest, ShrunkFileIsReadAgainFromItsBeginning) {
    Write("first pass, a long line\n");
    LogFollower follower(path_);
    follower.Poll();
    Write("new\n");
    const auto update = follower.Poll();
    EXPECT_EQ(update.change, Change::Restarted);
    EXPECT_EQ(update.text, "new\n");
    Append("more\n");
    EXPECT_EQ(follower.Poll().text, "more\n");
}

TEST_F(LogFollowerTest, ReplacedFileIsReadFromItsBeginningEvenWhenLonger) {
    Write("old\n");
    LogFollower follower(path_);
    follower.Poll();
    const std::string replacement = (dir_ / "next.log").string();
    std::ofstream(replacement, std::ios::binary) << "a longer replacement\n";
    fs::rename(replacement, path_);
    const auto update = follower.Poll();
    EXPECT_EQ(update.change, Change::Restarted);
    EXPECT_EQ(update.text, "a longer replacement\n");
}

TEST_F(LogFollowerTest, VanishedFileEndsTheFollowingWithTheReason) {
    Write("x\n");
    LogFollower follower(path_);
    follower.Poll();
    fs::remove(path_);
    const auto update = follower.Poll();
    EXPECT_EQ(update.change, Change::Gone);
    EXPECT_EQ(update.error, "No such file or directory");
}

TEST_F(LogFollowerTest, FolderIsNoLog) {
    LogFollower follower(dir_.string());
    const auto update = follower.Poll();
    EXPECT_EQ(update.change, Change::Gone);
    EXPECT_EQ(update.error, "Is a directory");
}

}  // namespace
}  // namespace selvano
