// The archive against what happens to files: a program killed while it writes, two
// programs writing at once, a read-only file, a full disk, a file of a newer program and a
// damaged file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>

#include "archive/archive_file.h"
#include "archive_frames.h"
#include "common/child_process.h"
#include "common/file_size_limit.h"
#include "common/program_run.h"
#include "common/scratch_folder.h"

namespace selvano {
namespace {

using testing_support::ArchiveTestFrames;
using testing_support::RunningProgram;

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What SQLite's own check of the whole file says: "ok" for a file without damage.
std::string IntegrityOf(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
        result = sqlite3_step(statement) == SQLITE_ROW
                     ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                     : sqlite3_errmsg(db);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

std::uint64_t FramesIn(const std::filesystem::path& file) {
    auto store = OpenArchive(file);
    EXPECT_TRUE(store) << store.error();
    const auto count = store ? (*store)->FrameCount() : Expected<std::uint64_t, std::string>(0);
    return count ? *count : 0;
}

class ArchiveSurvivalTest : public testing::Test {
  protected:
    testing_support::ScratchFolder scratch_;
    std::filesystem::path file_ = scratch_.Path() / "archive.sqlite";
};

// Killed at any moment of a stream of commits, the writer loses none of the frames it
// was told were stored, and the file is whole; the next writer goes on.
TEST_F(ArchiveSurvivalTest, AKilledWriterLosesNothingCommitted) {
    std::uint64_t committed = 0;
    for (const std::uint64_t killAfter : {1u, 37u, 250u}) {
        testing_support::ChildProcess writer(ARCHIVE_WRITER_PATH,
                                             {file_.string(), "live", "100000"});
        // The child counts on from the frames already there: each of its first frames is
        // one the archive holds, so what it tells counts from 1 again.
        std::uint64_t told = 0;
        std::string pending;
        char buffer[256];
        while (told < committed + killAfter) {
            const std::size_t got =
                writer.ReadOutput(testing_support::ChildOutput::kOut, buffer, sizeof buffer);
            ASSERT_GT(got, 0u) << "the writer ended early";
            pending.append(buffer, got);
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                told = std::stoull(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
        writer.Kill();  // SIGKILL: no chance to finish anything
        writer.WaitForEnd();
        EXPECT_EQ(writer.Exit().code, -1);
        EXPECT_EQ(IntegrityOf(file_), "ok");
        const std::uint64_t frames = FramesIn(file_);
        EXPECT_GE(frames, told);
        committed = frames;
    }
}

// Two programs storing the same pass at once (the window listening, selvano-cli reading
// the recording) both finish, and every frame is there once with both sources.
TEST_F(ArchiveSurvivalTest, TwoWritersAtOnceStoreEachFrameOnce) {
    constexpr int kFrames = 300;
    RunningProgram first(ARCHIVE_WRITER_PATH, {file_.string(), "window", std::to_string(kFrames)});
    RunningProgram second(ARCHIVE_WRITER_PATH, {file_.string(), "cli", std::to_string(kFrames)});
    const auto a = first.Wait();
    const auto b = second.Wait();
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    auto store = OpenArchive(file_);
    ASSERT_TRUE(store) << store.error();
    std::uint64_t frames = 0;
    std::uint64_t twice = 0;
    ASSERT_TRUE((*store)->Read({}, [&](const StoredFrameView& frame) {
        ++frames;
        twice += frame.sources == 2 ? 1 : 0;
    }));
    EXPECT_EQ(frames, kFrames);
    EXPECT_EQ(twice, kFrames);
    EXPECT_EQ(IntegrityOf(file_), "ok");
}

// A full disk fails the whole batch in words and claims nothing; once there is room again
// the same frames are stored, and what was there before is untouched.
TEST_F(ArchiveSurvivalTest, AFullDiskIsToldAndTheBatchCanBeStoredLater) {
    auto store = OpenArchive(file_);
    ASSERT_TRUE(store) << store.error();
    ASSERT_TRUE((*store)->Store(ArchiveTestFrames(0, 10)));
    const auto batch = ArchiveTestFrames(10, 20000);
    {
        const testing_support::FileSizeLimit fullDisk(64 * 1024);
        const auto stored = (*store)->Store(batch);
        ASSERT_FALSE(stored);
        EXPECT_NE(stored.error().find("disk is full"), std::string::npos) << stored.error();
        EXPECT_NE(stored.error().find(file_.string()), std::string::npos) << stored.error();
    }
    EXPECT_EQ(*(*store)->FrameCount(), 10u);
    const auto stored = (*store)->Store(batch);
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(stored->added, 20000u);
    store->reset();
    EXPECT_EQ(IntegrityOf(file_), "ok");
}

// A file that cannot be written is told in words, and nothing is claimed stored. As root
// (CI) every file can be written, so the write is tried from a child without privileges.
TEST_F(ArchiveSurvivalTest, AReadOnlyFileIsToldAndLeftAlone) {
    {
        auto store = OpenArchive(file_);
        ASSERT_TRUE(store) << store.error();
        ASSERT_TRUE((*store)->Store(ArchiveTestFrames(0, 3)));
    }
    ::chmod(file_.c_str(), 0444);
    ::chmod(scratch_.Path().c_str(), 0555);
    const std::string before = Bytes(file_);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
        std::string message = "opened and stored";
        if (auto store = OpenArchive(file_); !store) {
            message = "open: " + store.error();
        } else if (const auto stored = (*store)->Store(ArchiveTestFrames(3, 3)); !stored) {
            message = "store: " + stored.error();
        }
        const auto written = ::write(pipeEnds[1], message.data(), message.size());
        ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 4);
    }
    ::close(pipeEnds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(scratch_.Path().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(message.find("read-only"), std::string::npos) << message;
    EXPECT_EQ(Bytes(file_), before);
    EXPECT_EQ(FramesIn(file_), 3u);
}

// A file that this program cannot take as an archive is refused with a message and never
// changed: one of a newer version, one damaged, one that is no database or another
// program's database.
struct UnusableFile {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* told;
};

void PrintTo(const UnusableFile& c, std::ostream* os) {
    *os << c.name;
}

class UnusableArchive : public ArchiveSurvivalTest,
                        public testing::WithParamInterface<UnusableFile> {};

void RunSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void MakeArchive(const std::filesystem::path& file) {
    auto store = OpenArchive(file);
    ASSERT_TRUE(store) << store.error();
    ASSERT_TRUE((*store)->Store(ArchiveTestFrames(0, 2000)));
}

TEST_P(UnusableArchive, IsRefusedAndLeftAsItIs) {
    GetParam().make(file_);
    const std::string before = Bytes(file_);
    ASSERT_FALSE(before.empty());
    std::string refusal;
    if (auto store = OpenArchive(file_); !store) {
        refusal = store.error();
    } else if (const auto stored = (*store)->Store(ArchiveTestFrames(5000, 1)); !stored) {
        refusal = stored.error();
    } else if (const auto read = (*store)->Read({}, [](const StoredFrameView&) {}); !read) {
        refusal = read.error();
    }
    EXPECT_NE(refusal.find(GetParam().told), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("left as it is"), std::string::npos) << refusal;
    EXPECT_EQ(Bytes(file_), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableArchive,
    testing::Values(UnusableFile{"NewerVersion",
                                 [](const std::filesystem::path& file) {
                                     MakeArchive(file);
                                     RunSql(file,
                                            "PRAGMA journal_mode=DELETE; PRAGMA user_version=99");
                                 },
                                 "newer version"},
                    UnusableFile{"NotADatabase",
                                 [](const std::filesystem::path& file) {
                                     std::ofstream(file) << std::string(8192, 'x');
                                 },
                                 "damaged"},
                    UnusableFile{"DamagedPages",
                                 [](const std::filesystem::path& file) {
                                     MakeArchive(file);
                                     RunSql(file, "PRAGMA journal_mode=DELETE");
                                     std::fstream bytes(
                                         file, std::ios::in | std::ios::out | std::ios::binary);
                                     bytes.seekp(4096 + 2000);  // inside the frame table's pages
                                     const std::string noise(3 * 4096, '\x5a');
                                     bytes.write(noise.data(),
                                                 static_cast<std::streamsize>(noise.size()));
                                 },
                                 "damaged"},
                    UnusableFile{"AnotherProgramsDatabase",
                                 [](const std::filesystem::path& file) {
                                     RunSql(file, "CREATE TABLE contacts (name TEXT)");
                                 },
                                 "another program"}),
    [](const testing::TestParamInfo<UnusableFile>& info) { return info.param.name; });

}  // namespace
}  // namespace selvano
