// What a channel read over time marks on each point, and who received it, is the same
// whether the store keeps the channel packed or decodes the lines on reading; and a point
// leads back to its own frame.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive/channel_blocks.h"
#include "archive/channel_series.h"
#include "archive_frames.h"
#include "common/scratch_folder.h"
#include "decoder/heard_uncertainty.h"
#include "line_decoding_store.h"

namespace selvano {
namespace {

using testing_support::ArchiveTestFrame;
using testing_support::LineDecodingStore;

// Channel 2 is read from characters 5 and 6 of a frame line as hexadecimal, divided by 51. For
// example "CA" is 202, and 202 / 51 = 3.9607843137254903, the battery voltage the CLI test
// expects.
constexpr int kVoltage = 2;

// One frame per case; `suspect` is the mark its point must carry after it is read back.
struct MarkCase {
    const char* name;
    bool copyError;  // the voltage field holds a dash heard for a digit
    // Empty means no confidence was recorded, which never marks a point.
    std::optional<float> lowestConfidence;
    // Chooses the call sign, K1ABC or DL0XYZ, and the frame's own-station flag.
    bool ownStation;
    // True exactly when copyError is set or lowestConfidence is below kUncertainConfidence. Whose
    // station it is plays no part: the two other-station cases differ only in confidence.
    bool suspect;
};

// The receiver marks a character below kUncertainConfidence; one at it is heard surely.
const MarkCase kMarkCases[] = {
    {"neither", false, std::nullopt, true, false},
    {"heard surely", false, 0.9F, true, false},
    {"at the mark exactly", false, kUncertainConfidence, true, false},
    {"copy error", true, std::nullopt, true, true},
    {"heard uncertainly", false, 0.3F, true, true},
    {"both", true, 0.2F, true, true},
    {"another station's, heard uncertainly", false, 0.4F, false, true},
    {"another station's, neither", false, 0.8F, false, false},
};

// Frame n is stamped n * 10000 ms, so a read in time order gives the points in table order, and
// point i belongs to kMarkCases[i].
std::vector<ArchivedFrame> MarkCaseFrames() {
    std::vector<ArchivedFrame> frames;
    std::uint32_t n = 0;
    for (const MarkCase& c : kMarkCases) {
        ArchivedFrame frame = ArchiveTestFrame(n, std::int64_t{n} * 10000, "pass.log",
                                               c.ownStation ? "K1ABC" : "DL0XYZ", c.ownStation);
        if (c.copyError) {
            // Overwrites the second character of the voltage field with 'T', which is no
            // hexadecimal digit.
            frame.line[6] = 'T';
        }
        frame.lowestConfidence = c.lowestConfidence;
        frames.push_back(frame);
        ++n;
    }
    return frames;
}

// `path` names the read path in a failure message. Station lookups go through stationOf, an index
// into the series' stations.
void ExpectMarksOfTheCases(const ChannelSeries& series, const char* path) {
    SCOPED_TRACE(path);
    // All three per-point vectors are checked for size first, so the indexing below stays in
    // range.
    ASSERT_EQ(series.receivedMs.size(), std::size(kMarkCases));
    ASSERT_EQ(series.suspect.size(), std::size(kMarkCases));
    ASSERT_EQ(series.stationOf.size(), std::size(kMarkCases));
    for (std::size_t i = 0; i < std::size(kMarkCases); ++i) {
        const MarkCase& c = kMarkCases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(series.suspect[i], c.suspect);
        // `at` turns a bad station index into a failure instead of a read past the end.
        const SeriesStation& station = series.stations.at(series.stationOf[i]);
        EXPECT_EQ(station.own, c.ownStation);
        EXPECT_EQ(station.callSign, c.ownStation ? "K1ABC" : "DL0XYZ");
    }
}

// The marks of both reads are checked against the table; times and values are compared between the
// two reads directly.
TEST(ChannelMarks, PackedAndDecodedLinesMarkTheSamePoints) {
    testing_support::ScratchFolder scratch;
    auto store = OpenArchive(scratch.Path() / "archive.sqlite");
    ASSERT_TRUE(store) << store.error();
    const auto stored = (*store)->Store(MarkCaseFrames());
    ASSERT_TRUE(stored) << stored.error();

    // An empty query has no time or station bounds, so both stations' points come back.
    const auto packed = ReadChannel(**store, {}, kVoltage);
    ASSERT_TRUE(packed) << packed.error();
    ExpectMarksOfTheCases(*packed, "packed");
    // The same stored frames, read by the decoded-lines path instead of the packed one.
    LineDecodingStore lines(**store);
    const auto decoded = ReadChannel(lines, {}, kVoltage);
    ASSERT_TRUE(decoded) << decoded.error();
    ExpectMarksOfTheCases(*decoded, "decoded lines");
    EXPECT_EQ(packed->receivedMs, decoded->receivedMs);
    EXPECT_EQ(packed->values, decoded->values);
}

// A file whose packed channels were made before they marked frames heard uncertainly has
// them made again when it is opened.
TEST(ChannelMarks, AnOlderFilesPackedChannelsAreMadeAgain) {
    testing_support::ScratchFolder scratch;
    const auto file = scratch.Path() / "archive.sqlite";
    {
        auto store = OpenArchive(file);
        ASSERT_TRUE(store) << store.error();
        // Stores the cases with the current program; the loop below then overwrites their voltage
        // column.
        ASSERT_TRUE((*store)->Store(MarkCaseFrames()));
    }
    // What the older program left: each station's one block marking copy errors only.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    for (const char* station : {"K1ABC", "DL0XYZ"}) {
        // Every confidence passed below is std::nullopt, so the block can mark copy errors only.
        ChannelBlockBuilder builder(0);
        for (const ArchivedFrame& frame : MarkCaseFrames()) {
            if (frame.station == station) {
                builder.Add(frame.receivedUtc.time_since_epoch().count(), frame.line, std::nullopt);
            }
        }
        const std::vector<ChannelBlock> blocks = builder.Finish();
        // The UPDATE writes one blob over the station's whole column, which only stands for all
        // its frames when they made a single block.
        ASSERT_EQ(blocks.size(), 1u);
        sqlite3_stmt* update = nullptr;
        // Only channel_2, the column of kVoltage, is replaced; the station is picked by its call
        // sign.
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "UPDATE channel_block SET channel_2 = ?1 WHERE station_id = "
                                     "(SELECT id FROM station WHERE call_sign = ?2)",
                                     -1, &update, nullptr),
                  SQLITE_OK);
        const std::string& column = blocks[0].channels[kVoltage];
        sqlite3_bind_blob(update, 1, column.data(), static_cast<int>(column.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 2, station, -1, SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
        sqlite3_finalize(update);
    }
    // Sets the file's version back to 2, so that opening it again takes it for a file of the older
    // program.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    auto store = OpenArchive(file);
    ASSERT_TRUE(store) << store.error();
    const auto packed = ReadChannel(**store, {}, kVoltage);
    ASSERT_TRUE(packed) << packed.error();
    // The uncertain cases now pass only if opening the file rebuilt the blocks, since the written
    // ones lacked those marks.
    ExpectMarksOfTheCases(*packed, "packed again");
}

// Hovering a point finds its own frame, also among frames of the same millisecond, with
// the sources that received it.
TEST(ChannelMarks, APointLeadsBackToItsFrame) {
    testing_support::ScratchFolder scratch;
    auto store = OpenArchive(scratch.Path() / "archive.sqlite");
    ASSERT_TRUE(store) << store.error();
    std::vector<ArchivedFrame> frames;
    for (std::uint32_t n = 0; n < 3; ++n) {
        // All three own frames share one millisecond, so only the value tells them apart.
        frames.push_back(ArchiveTestFrame(n, 0));  // one millisecond, three lines
        frames.back().line[5] = "9AB"[n];          // voltages 0x9A, 0xAA, 0xBA
    }
    // A fourth point at the same millisecond, from the other station.
    frames.push_back(ArchiveTestFrame(7, 0, "pass.log", "DL0XYZ", false));
    frames.back().line[5] = 'C';
    ASSERT_TRUE((*store)->Store(frames));
    // The same line, station and time from a second source becomes a second source of frames[1],
    // not a fifth frame.
    ArchivedFrame again = frames[1];
    again.source.name = "pass.flac";
    again.source.kind = FrameSourceKind::Recording;
    ASSERT_TRUE((*store)->Store({&again, 1}));

    const auto series = ReadChannel(**store, {}, kVoltage);
    ASSERT_TRUE(series) << series.error();
    // Three own points and one of the other station; the copy adds none.
    ASSERT_EQ(series->values.size(), 4u);
    for (std::size_t i = 0; i < series->values.size(); ++i) {
        const SeriesStation& station = series->stations[series->stationOf[i]];
        // Station, time and value together single out one frame among those of the same
        // millisecond.
        const auto frame =
            ReadFrameOf(**store, station, series->receivedMs[i], kVoltage, series->values[i]);
        ASSERT_TRUE(frame) << frame.error();
        ASSERT_TRUE(frame->has_value()) << i;
        // Finds the stored frame by recomputing the voltage from characters 5 and 6; for example
        // 0xAA is 170, and 170 / 51 gives 3.333….
        const auto expected = std::find_if(frames.begin(), frames.end(), [&](const auto& f) {
            return f.station == station.callSign && f.ownStation == station.own &&
                   std::stoi(f.line.substr(5, 2), nullptr, 16) / 51.0 == series->values[i];
        });
        ASSERT_NE(expected, frames.end()) << i;
        EXPECT_EQ((*frame)->line, expected->line) << i;
        // Only the frame stored again has two sources.
        EXPECT_EQ((*frame)->sources.size(), expected->line == again.line ? 2u : 1u) << i;
    }
    // No frame at 5 ms: the read succeeds but holds no frame, so "not found" is not an error.
    const auto gone = ReadFrameOf(**store, {"K1ABC", true}, 5, kVoltage, 0.0);
    ASSERT_TRUE(gone) << gone.error();
    EXPECT_FALSE(gone->has_value());
}

}  // namespace
}  // namespace selvano
