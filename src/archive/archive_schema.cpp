#include "archive/archive_schema.h"

#include <array>

namespace selvano {

namespace {

// Version 1. A frame is keyed by when, by whom and what was received, in that order, so
// that the table itself is kept in time order: reading a time range is reading the file
// front to back, and no index beside it doubles the size. The source that brought a frame
// first is kept in the row; the few frames that more sources brought list the others in
// frame_source. The lowest confidence is kept in thousandths, a small integer.
constexpr std::string_view kVersion1 = R"sql(
CREATE TABLE station (
    id INTEGER PRIMARY KEY,
    call_sign TEXT NOT NULL,
    own INTEGER NOT NULL,
    UNIQUE (call_sign, own)
);
CREATE TABLE source (
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,
    name TEXT NOT NULL,
    UNIQUE (kind, name)
);
CREATE TABLE frame (
    received_ms INTEGER NOT NULL,
    station_id INTEGER NOT NULL REFERENCES station (id),
    line TEXT NOT NULL,
    source_id INTEGER NOT NULL REFERENCES source (id),
    confidence_milli INTEGER,
    more_sources INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (received_ms, station_id, line)
) WITHOUT ROWID;
CREATE TABLE frame_source (
    received_ms INTEGER NOT NULL,
    station_id INTEGER NOT NULL,
    line TEXT NOT NULL,
    source_id INTEGER NOT NULL REFERENCES source (id),
    PRIMARY KEY (received_ms, station_id, line, source_id)
) WITHOUT ROWID;
)sql";

// Version 2. Each station's frames packed in blocks of consecutive frames with every
// channel's decoded values in a column of its own (channel_blocks.h), so that a channel over
// years is read without decoding a million lines. The blocks of the frames already there
// are made by the program when it brings a file to this version.
constexpr std::string_view kVersion2 = R"sql(
CREATE TABLE channel_block (
    station_id INTEGER NOT NULL REFERENCES station (id),
    first_ms INTEGER NOT NULL,
    last_ms INTEGER NOT NULL,
    frames INTEGER NOT NULL,
    ohms_after REAL NOT NULL,
    times BLOB NOT NULL,
    channel_0 BLOB NOT NULL,
    channel_1 BLOB NOT NULL,
    channel_2 BLOB NOT NULL,
    channel_3 BLOB NOT NULL,
    channel_4 BLOB NOT NULL,
    channel_5 BLOB NOT NULL,
    channel_6 BLOB NOT NULL,
    channel_7 BLOB NOT NULL,
    channel_8 BLOB NOT NULL,
    PRIMARY KEY (station_id, first_ms)
);
)sql";

// Version 3. A block's suspect marks also hold the frames heard uncertainly, as reading the
// lines marks them; the blocks of version 2 marked copy errors only and are made again.
constexpr std::string_view kVersion3 = R"sql(
DELETE FROM channel_block;
)sql";

constexpr std::array<std::string_view, 3> kMigrations{kVersion1, kVersion2, kVersion3};

}  // namespace

std::span<const std::string_view> ArchiveMigrations() {
    return kMigrations;
}

int ArchiveVersionWithChannelBlocks() {
    return 3;
}

int ArchiveSchemaVersion() {
    return static_cast<int>(kMigrations.size());
}

}  // namespace selvano
