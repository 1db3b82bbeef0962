#include "archive/sqlite_frame_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "archive/archive_file.h"
#include "archive/channel_series.h"
#include "archive/frame_passes.h"
#include "archive_frames.h"
#include "common/scratch_folder.h"

namespace selvano {
namespace {

using testing_support::ArchiveTestFrame;
using testing_support::ArchiveTestFrames;
using testing_support::FrameLineNumbered;

class SqliteFrameStoreTest : public testing::Test {
  protected:
    std::unique_ptr<FrameStore> Open() {
        auto store = OpenArchive(file_);
        EXPECT_TRUE(store) << store.error();
        return store ? std::move(*store) : nullptr;
    }

    std::vector<std::pair<std::int64_t, std::string>> Lines(FrameStore& store,
                                                            const FrameQuery& query = {}) {
        std::vector<std::pair<std::int64_t, std::string>> lines;
        const auto read = store.Read(query, [&](const StoredFrameView& frame) {
            lines.emplace_back(frame.receivedMs,
                               std::string(frame.station) + " " + std::string(frame.line));
        });
        EXPECT_TRUE(read) << read.error();
        return lines;
    }

    testing_support::ScratchFolder scratch_;
    std::filesystem::path file_ = scratch_.Path() / "data/selvano/archive.sqlite";
};

// A new archive is made with its folder, in WAL mode, at the program's schema version,
// and keeps its frames across openings, read back in time order whatever order they came in.
TEST_F(SqliteFrameStoreTest, KeepsFramesAcrossOpeningsInTimeOrder) {
    {
        auto store = Open();
        auto frames = ArchiveTestFrames(0, 5);
        std::swap(frames[0], frames[4]);
        const auto stored = store->Store(frames);
        ASSERT_TRUE(stored) << stored.error();
        EXPECT_EQ(stored->added, 5u);
    }
    auto store = Open();
    const auto lines = Lines(*store);
    ASSERT_EQ(lines.size(), 5u);
    for (std::uint32_t n = 0; n < 5; ++n) {
        EXPECT_EQ(lines[n].second, "K1ABC " + FrameLineNumbered(n));
        EXPECT_EQ(lines[n].first,
                  testing_support::ArchiveTestTime(n * 10000).time_since_epoch().count());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT (SELECT user_version FROM pragma_user_version), "
                       "(SELECT journal_mode FROM pragma_journal_mode)",
                       -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// One frame once: the same line from the same station within a few seconds is one frame
// with every source that brought it; further apart, or from another station, it is another.
TEST_F(SqliteFrameStoreTest, TheSameFrameFromSeveralSourcesIsOneFrame) {
    auto store = Open();
    ASSERT_TRUE(store->Store(ArchiveTestFrames(0, 3, "live")));
    std::vector<ArchivedFrame> again = ArchiveTestFrames(0, 3, "recording.wav");
    for (ArchivedFrame& frame : again) {
        frame.source.kind = FrameSourceKind::Recording;
        frame.receivedUtc += std::chrono::milliseconds(1800);  // the recording's clock
    }
    again.push_back(ArchiveTestFrame(0, 0, "live"));  // the same source once more
    const auto stored = store->Store(again);
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(stored->added, 0u);
    EXPECT_EQ(stored->alreadyHad, 4u);

    const std::vector<ArchivedFrame> others = {
        ArchiveTestFrame(0, kSameFrameWithinMs + 1, "live"),          // later: sent again
        ArchiveTestFrame(1, 10000, "satnogs.json", "DL0XYZ", false),  // another station
    };
    const auto added = store->Store(others);
    ASSERT_TRUE(added) << added.error();
    EXPECT_EQ(added->added, 2u);

    std::vector<std::uint32_t> sources;
    ASSERT_TRUE(
        store->Read({}, [&](const StoredFrameView& frame) { sources.push_back(frame.sources); }));
    EXPECT_EQ(sources, (std::vector<std::uint32_t>{2, 1, 2, 1, 2}));
    const auto named =
        store->SourcesOf("K1ABC", testing_support::ArchiveTestTime(0).time_since_epoch().count(),
                         FrameLineNumbered(0));
    ASSERT_TRUE(named) << named.error();
    EXPECT_EQ(*named, (std::vector<FrameSource>{{FrameSourceKind::Log, "live"},
                                                {FrameSourceKind::Recording, "recording.wav"}}));
}

// Time and station bounds select the frames; channel values and confidences come back as
// the decoder gives them.
TEST_F(SqliteFrameStoreTest, ReadsAChannelWithinBounds) {
    auto store = Open();
    std::vector<ArchivedFrame> frames = ArchiveTestFrames(0, 10);
    frames[3].lowestConfidence = 0.25F;
    frames.push_back(ArchiveTestFrame(99, 35000, "satnogs.json", "DL0XYZ", false));
    ASSERT_TRUE(store->Store(frames));

    FrameQuery query;
    query.since = testing_support::ArchiveTestTime(30000);
    query.until = testing_support::ArchiveTestTime(50000);
    query.station = "K1ABC";
    std::vector<std::optional<float>> confidences;
    ASSERT_TRUE(store->Read(query, [&](const StoredFrameView& frame) {
        confidences.push_back(frame.lowestConfidence);
    }));
    EXPECT_EQ(confidences, (std::vector<std::optional<float>>{0.25F, std::nullopt, std::nullopt}));

    const auto series = ReadChannel(*store, query, 5);  // the on-board time
    ASSERT_TRUE(series) << series.error();
    EXPECT_EQ(series->values, (std::vector<double>{3, 4, 5}));
}

// Frames less than twenty minutes apart are one pass; the summary holds each channel's
// range and mean.
TEST(FramePasses, SplitAtTwentyMinutesOfSilence) {
    PassSummaries passes;
    FrameRecord record;
    SlotMask written;
    written.set(2);
    const std::int64_t minute = 60000;
    for (const auto& [at, volts] : std::vector<std::pair<std::int64_t, double>>{
             {0, 4.0}, {10 * minute, 3.0}, {29 * minute, 3.5}, {49 * minute, 3.9}}) {
        record.Value[2] = volts;
        passes.Add(at, record, written);
    }
    ASSERT_EQ(passes.Passes().size(), 2u);
    const PassSummary& first = passes.Passes()[0];
    EXPECT_EQ(first.frames, 3u);
    EXPECT_EQ(first.endMs, 29 * minute);
    EXPECT_EQ(first.channels[2].lowest, 3.0);
    EXPECT_EQ(first.channels[2].highest, 4.0);
    EXPECT_DOUBLE_EQ(first.channels[2].Mean(), 3.5);
    EXPECT_EQ(first.channels[3].values, 0u);
    EXPECT_EQ(passes.Passes()[1].startMs, 49 * minute);
}

}  // namespace
}  // namespace selvano
