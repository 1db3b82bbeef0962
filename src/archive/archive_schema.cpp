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

constexpr std::array<std::string_view, 1> kMigrations{kVersion1};

}  // namespace

std::span<const std::string_view> ArchiveMigrations() {
    return kMigrations;
}

int ArchiveSchemaVersion() {
    return static_cast<int>(kMigrations.size());
}

}  // namespace selvano
