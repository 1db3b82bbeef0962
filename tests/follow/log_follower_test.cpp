#include "follow/log_follower.h"

#include "common/scratch_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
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

// A writer that saves its whole log each time under a new name and renames it over the old
// one: what was read before is not handed out again.
TEST_F(LogFollowerTest, LogReplacedWholeByItsWriterGoesOnWhereItWas) {
    Write("one\ntwo\n");
    LogFollower follower(path_);
    follower.Poll();
    for (const std::string& next : {std::string("three\n"), std::string("four\n")}) {
        const std::string whole = (dir_ / "live.log.new").string();
        {
            // Closed before the rename: Windows renames nothing over a file held open.
            std::ifstream old(path_, std::ios::binary);
            std::ofstream(whole, std::ios::binary) << old.rdbuf() << next;
        }
        fs::rename(whole, path_);
        const auto update = follower.Poll();
        EXPECT_EQ(update.change, Change::Appended);
        EXPECT_EQ(update.text, next);
    }
}

// Cut short and at once written as long as before or longer: only the changed text shows it.
TEST_F(LogFollowerTest, FileRewrittenWithinOneLookIsReadFromItsBeginning) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"pass 1 line 1\npass 1 line 2\n", "pass 2 line 1\npass 2 line 2\npass 2 line 3\n"},
        {"pass 1\n", "pass 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        Write(c.before);
        LogFollower follower(path_);
        follower.Poll();
        Write(c.after);
        const auto update = follower.Poll();
        EXPECT_EQ(update.change, Change::Restarted);
        EXPECT_EQ(update.text, c.after);
        Append("more\n");
        EXPECT_EQ(follower.Poll().text, "more\n");
    }
}

// A log rotated while it is followed, by renaming or deleting it: what was written to it
// just before still comes first.
class RotatedLogTest : public LogFollowerTest {
  protected:
    void SetUp() override {
        if (!LogFollower::kHeldBetweenPolls) {
            GTEST_SKIP() << "the log is not held between polls on Windows";
        }
    }

    // Follows a log holding "one\n", appends "two\n" to it and runs rotate: the next poll
    // hands out "two\n", and says that more is waiting.
    LogFollower FollowThroughRotation(const std::function<void()>& rotate,
                                      bool waitForSuccessor = false) {
        Write("one\n");
        LogFollower follower(path_);
        follower.WaitForSuccessor(waitForSuccessor);
        follower.Poll();
        Append("two\n");
        rotate();
        const auto update = follower.Poll();
        EXPECT_EQ(update.change, Change::Appended);
        EXPECT_EQ(update.text, "two\n");
        EXPECT_TRUE(update.more);
        return follower;
    }
};

// Then the new file under the name, from its beginning.
TEST_F(RotatedLogTest, RenamedLogIsReadToItsEndBeforeTheNewFile) {
    LogFollower follower = FollowThroughRotation([&] {
        fs::rename(path_, dir_ / "live.log.1");
        Write("three\n");
    });
    const auto update = follower.Poll();
    EXPECT_EQ(update.change, Change::Restarted);
    EXPECT_EQ(update.text, "three\n");
    EXPECT_FALSE(update.more);
    std::ofstream(dir_ / "live.log.1", std::ios::app) << "late\n";  // no longer followed
    Append("four\n");
    EXPECT_EQ(follower.Poll().text, "four\n");
}

// Then the end of the following, also where a successor would be waited for.
TEST_F(RotatedLogTest, DeletedLogHandsOutItsLastLinesBeforeItEnds) {
    for (const bool waitForSuccessor : {false, true}) {
        LogFollower follower = FollowThroughRotation([&] { fs::remove(path_); }, waitForSuccessor);
        const auto update = follower.Poll();
        EXPECT_EQ(update.change, Change::Gone);
        EXPECT_EQ(update.error, "No such file or directory");
    }
}

// Renamed away with no new file yet: the following ends, unless asked to wait; then it
// says so once, hands out what the old file still gains, and goes on with the new file
// when it comes, saying so.
TEST_F(RotatedLogTest, RenamedLogWithALateSuccessorIsWaitedForWhenAsked) {
    const fs::path rotated = dir_ / "live.log.1";
    LogFollower ending = FollowThroughRotation([&] { fs::rename(path_, rotated); });
    EXPECT_EQ(ending.Poll().change, Change::Gone);

    fs::remove(rotated);
    LogFollower follower = FollowThroughRotation([&] { fs::rename(path_, rotated); }, true);
    auto update = follower.Poll();
    EXPECT_EQ(update.change, Change::None);
    EXPECT_EQ(update.note,
              "'" + path_ + "' was renamed away (rotated); waiting for a new file under its name");
    EXPECT_EQ(follower.Poll().note, "");  // once
    std::ofstream(rotated, std::ios::app) << "late\n";
    EXPECT_EQ(follower.Poll().text, "late\n");
    fs::remove(rotated);  // compressed away, say, while the new file is late
    EXPECT_EQ(follower.Poll().change, Change::None);
    Write("three\n");
    update = follower.Poll();
    EXPECT_EQ(update.change, Change::Restarted);
    EXPECT_EQ(update.text, "three\n");
    EXPECT_EQ(update.note, "'" + path_ + "' has appeared; following the new file");
    Append("four\n");
    EXPECT_EQ(follower.Poll().text, "four\n");
    fs::remove(path_);
    EXPECT_EQ(follower.Poll().change, Change::Gone);
}

// However much the log grew, each poll hands out at most one chunk and says whether more
// is waiting.
TEST_F(LogFollowerTest, HandsOutAGrownLogInChunks) {
    constexpr std::size_t kChunk = 16;
    const auto pollAll = [&](LogFollower& follower, std::size_t& polls) {
        std::string text;
        for (bool more = true; more; ++polls) {
            const auto update = follower.Poll();
            EXPECT_LE(update.text.size(), kChunk);
            text += update.text;
            more = update.more;
        }
        return text;
    };
    std::string first;
    for (int i = 0; i < 10; ++i) {
        first += "line " + std::to_string(i) + "\n";
    }
    Write(first);
    LogFollower follower(path_, kChunk);
    std::size_t polls = 0;
    EXPECT_EQ(pollAll(follower, polls), first);
    EXPECT_EQ(polls, (first.size() + kChunk - 1) / kChunk);

    const std::string grown(5 * kChunk, 'x');
    Append(grown);
    polls = 0;
    EXPECT_EQ(pollAll(follower, polls), grown);
    EXPECT_EQ(polls, 6u);  // the last chunk is full: one more poll finds nothing
    EXPECT_EQ(follower.Poll().change, Change::None);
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

TEST_F(LogFollowerTest, FolderOrDeviceIsNoLog) {
    const std::pair<std::string, std::string> cases[] = {
        {dir_.string(), "Is a directory"},
#ifndef _WIN32
        {"/dev/zero", "Operation not supported"},
#endif
    };
    for (const auto& [path, reason] : cases) {
        LogFollower follower(path);
        const auto update = follower.Poll();
        EXPECT_EQ(update.change, Change::Gone);
        EXPECT_EQ(update.error, reason);
    }
}

}  // namespace
}  // namespace selvano
