/*
 * Keeps the frame archive in a PostgreSQL database through libpq, with the same tables and read
 * order as the station's file store. Open connects and runs Migrate, which brings the tables to
 * kVersion under the writers' advisory lock. Store opens one transaction in which
 * StoreInTransaction takes the same lock and resolves station and source ids. It then reads the
 * archived frames near the batch, copies the new frames in, records further sources of frames
 * already held and hands the earliest added time on for the channel blocks. BlockStartingBy,
 * OhmsBefore, DropBlocksFrom, AddFramesFrom and InsertBlocks read and write those blocks by
 * station and time. Read, SourcesOf, FrameCount and ReadPackedChannel each reconnect a dropped
 * connection first.
 */
#include "archive/postgres_frame_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "archive/channel_series.h"
#include "archive/tab_fields.h"

namespace selvano {

namespace {

// The tables' version is kept in archive_version; entry i of kMigrations takes a database
// from version i to version i + 1.

// The file's tables in PostgreSQL's words. Lines compare byte by byte, as in the file, so
// that frames come back in the same order from both. Storing a batch is one call of
// store_frames, which does for each frame what the file's store does: a frame the archive
// holds already (the same line of the station within `within` ms) gains the source, kept
// once, instead of coming in again.
constexpr std::string_view kVersion1 = R"sql(
CREATE TABLE archive_version (version INTEGER NOT NULL);
CREATE TABLE station (
    id BIGSERIAL PRIMARY KEY,
    call_sign TEXT COLLATE "C" NOT NULL,
    own INTEGER NOT NULL,
    UNIQUE (call_sign, own)
);
CREATE TABLE source (
    id BIGSERIAL PRIMARY KEY,
    kind TEXT NOT NULL,
    name TEXT NOT NULL,
    UNIQUE (kind, name)
);
CREATE TABLE frame (
    received_ms BIGINT NOT NULL,
    station_id BIGINT NOT NULL REFERENCES station (id),
    line TEXT COLLATE "C" NOT NULL,
    source_id BIGINT NOT NULL REFERENCES source (id),
    confidence_milli INTEGER,
    more_sources INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (received_ms, station_id, line)
);
CREATE TABLE frame_source (
    received_ms BIGINT NOT NULL,
    station_id BIGINT NOT NULL,
    line TEXT COLLATE "C" NOT NULL,
    source_id BIGINT NOT NULL REFERENCES source (id),
    PRIMARY KEY (received_ms, station_id, line, source_id)
);
CREATE FUNCTION store_frames(ms BIGINT[], stations BIGINT[], lines TEXT[], sources BIGINT[],
                             confidences INTEGER[], within BIGINT,
                             OUT added BIGINT, OUT already_had BIGINT) AS $$
DECLARE
    first_source BIGINT;
    found_ms BIGINT;
BEGIN
    added := 0;
    already_had := 0;
    FOR i IN 1 .. coalesce(array_length(ms, 1), 0) LOOP
        SELECT f.source_id, f.received_ms INTO first_source, found_ms FROM frame f
            WHERE f.received_ms BETWEEN ms[i] - within AND ms[i] + within
              AND f.station_id = stations[i] AND f.line = lines[i]
            ORDER BY f.received_ms LIMIT 1;
        IF FOUND THEN
            already_had := already_had + 1;
            IF first_source <> sources[i] THEN
                INSERT INTO frame_source (received_ms, station_id, line, source_id)
                    VALUES (found_ms, stations[i], lines[i], sources[i])
                    ON CONFLICT DO NOTHING;
                IF FOUND THEN
                    UPDATE frame SET more_sources = more_sources + 1
                        WHERE received_ms = found_ms AND station_id = stations[i]
                          AND line = lines[i];
                END IF;
            END IF;
        ELSE
            INSERT INTO frame (received_ms, station_id, line, source_id, confidence_milli)
                VALUES (ms[i], stations[i], lines[i], sources[i], confidences[i]);
            added := added + 1;
        END IF;
    END LOOP;
END
$$ LANGUAGE plpgsql;
INSERT INTO archive_version VALUES (1);
)sql";

// Version 2: each station's channels packed in blocks, as in the file (channel_blocks.h);
// the program makes the blocks of the frames a database of version 1 holds. Frames are
// checked and written by the program from now on, in the same transaction as their blocks:
// store_frames goes, so that a program of version 1 still connected cannot store frames
// without their blocks; its frames wait on its station instead.
// A frame's station and source are no longer checked by the server, row by row, as the
// file does not check them either: that check took most of the time of an import. The
// program takes both keys from the rows it finds or adds in the same transaction, under
// the writers' lock, and removes no station or source.
constexpr std::string_view kVersion2 = R"sql(
ALTER TABLE frame DROP CONSTRAINT IF EXISTS frame_station_id_fkey,
    DROP CONSTRAINT IF EXISTS frame_source_id_fkey;
ALTER TABLE frame_source DROP CONSTRAINT IF EXISTS frame_source_source_id_fkey;
CREATE TABLE channel_block (
    station_id BIGINT NOT NULL REFERENCES station (id),
    first_ms BIGINT NOT NULL,
    last_ms BIGINT NOT NULL,
    frames INTEGER NOT NULL,
    ohms_after DOUBLE PRECISION NOT NULL,
    times BYTEA NOT NULL,
    channel_0 BYTEA NOT NULL,
    channel_1 BYTEA NOT NULL,
    channel_2 BYTEA NOT NULL,
    channel_3 BYTEA NOT NULL,
    channel_4 BYTEA NOT NULL,
    channel_5 BYTEA NOT NULL,
    channel_6 BYTEA NOT NULL,
    channel_7 BYTEA NOT NULL,
    channel_8 BYTEA NOT NULL,
    PRIMARY KEY (station_id, first_ms)
);
DROP FUNCTION IF EXISTS store_frames;
UPDATE archive_version SET version = 2;
)sql";

// Version 3: a block's suspect marks also hold the frames heard uncertainly, as reading the
// lines marks them; the blocks of version 2 marked copy errors only and are made again.
constexpr std::string_view kVersion3 = R"sql(
DELETE FROM channel_block;
UPDATE archive_version SET version = 3;
)sql";

// Migrate runs the entries from the database's version on. A database at version 1 runs kVersion2
// and kVersion3, and a new one runs all three.
constexpr std::array<std::string_view, 3> kMigrations{kVersion1, kVersion2, kVersion3};
constexpr int kVersion = static_cast<int>(kMigrations.size());
// Databases older than this get their blocks made again by RepackAll after migrating. Version 3
// empties channel_block, so versions 1 and 2 both need this.
constexpr int kVersionWithChannelBlocks = 3;

// Blocks written by one statement: a few hundred keep it well under the server's limit of
// parameters.
constexpr std::size_t kBlocksPerInsert = 200;

// The key of the transaction-wide lock that writers of the archive take in turn.
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(7301955520)";

// Connecting to a host that does not answer gives up after this many seconds, unless the
// connection string says otherwise.
constexpr const char* kConnectTimeoutSeconds = "10";

// Owns one PGresult and clears it on destruction. Views from Text point into that result and last
// only as long as it does.
class Result {
  public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    PGresult* Get() const { return result_; }
    // A single row of single-row mode also counts as success, which lets Read and AddFramesFrom
    // tell rows from failures.
    bool Ok() const {
        const ExecStatusType status = PQresultStatus(result_);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ||
               status == PGRES_SINGLE_TUPLE;
    }
    int Rows() const { return PQntuples(result_); }
    // The field's bytes with their exact length, so a binary column holding zero bytes comes back
    // whole.
    std::string_view Text(int row, int column) const {
        return {PQgetvalue(result_, row, column),
                static_cast<std::size_t>(PQgetlength(result_, row, column))};
    }
    // Parses the value as decimal text, so it means something only for text-format results. The
    // binary columns of ReadPackedChannel go through BigEndian instead.
    std::int64_t Integer(int row, int column) const {
        return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
    }
    bool Null(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

  private:
    PGresult* result_;
};

// Sends text with no parameters. A failed command shows only in the Result's status.
Result Run(pg_conn* connection, const char* sql) {
    return Result(PQexec(connection, sql));
}

// Results in text, or in the server's binary forms.
constexpr int kBinary = 1;

// Parameters go as text. Their pointers stay valid because the initializer_list's strings live
// until the end of the full expression that holds the call.
Result Run(pg_conn* connection, const char* sql, std::initializer_list<std::string> parameters,
           int resultFormat = 0) {
    std::vector<const char*> values;
    for (const std::string& parameter : parameters) {
        values.push_back(parameter.c_str());
    }
    return Result(PQexecParams(connection, sql, static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, resultFormat));
}

// An integer in the server's binary form, highest byte first.
std::uint64_t BigEndian(std::string_view bytes) {
    // The eight bytes 00 00 00 00 00 00 01 02 give 258. This is how int8send and float8send
    // columns arrive.
    std::uint64_t value = 0;
    for (const char byte : bytes) {
        value = (value << 8) | static_cast<std::uint8_t>(byte);
    }
    return value;
}

// The inverse for exactly eight bytes: the lowest byte goes into out[7] and the highest into
// out[0].
void PutBigEndian(char* out, std::uint64_t value) {
    for (int byte = 7; byte >= 0; --byte) {
        out[byte] = static_cast<char>(value & 0xff);
        value >>= 8;
    }
}

// A PostgreSQL array of texts: {"a","b"} with quotes and backslashes escaped.
void AppendQuoted(std::string& out, std::string_view text) {
    // A quote or backslash in the text gets a backslash before it. Together with the surrounding
    // quotes, this keeps a line holding commas or braces as one element of the array literal.
    out.push_back('"');
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

// libpq's messages end in a newline. Trimming it lets the message be put into a sentence.
std::string TrimmedMessage(pg_conn* connection) {
    std::string message = PQerrorMessage(connection);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

// Names the database for error messages, and adds the host and port only when libpq reports a
// non-empty host.
std::string Where(pg_conn* connection) {
    const char* db = PQdb(connection);
    const char* host = PQhost(connection);
    const char* port = PQport(connection);
    std::string where = "the archive database '" + std::string(db ? db : "") + "'";
    if (host != nullptr && *host != '\0') {
        where += " on " + std::string(host);
        if (port != nullptr && *port != '\0') {
            where += " port " + std::string(port);
        }
    }
    return where;
}

}  // namespace

// Takes ownership of the connection; the destructor finishes it.
PostgresFrameStore::PostgresFrameStore(pg_conn* connection) : connection_(connection) {}

PostgresFrameStore::~PostgresFrameStore() {
    PQfinish(connection_);
}

Expected<std::unique_ptr<PostgresFrameStore>, PostgresFrameStore::OpenFailure>
PostgresFrameStore::Open(const std::string& connection) {
    // libpq's word on a string it cannot read quotes the string, password and all: it is
    // not passed on.
    char* unreadable = nullptr;
    // A string libpq parses goes on to connecting. So does one with neither = nor ://, which libpq
    // takes as a plain database name. Only a malformed key/value or URI string stops here, with a
    // message that does not echo it.
    if (PQconninfoOption* options = PQconninfoParse(connection.c_str(), &unreadable)) {
        PQconninfoFree(options);
    } else if (connection.find('=') != std::string::npos ||
               connection.find("://") != std::string::npos) {
        PQfreemem(unreadable);
        return Unexpected<OpenFailure>(
            OpenFailure{false,
                        "the archive server's connection string cannot be read: write it as "
                        "key=value pairs (host=... dbname=... user=...) or as a postgresql:// "
                        "address"});
    }
    // The connection string is given as dbname, which libpq expands; what it says
    // overrides the timeout before it.
    const std::array<const char*, 3> keys{"connect_timeout", "dbname", nullptr};
    // expand_dbname is 1, so libpq reads the keywords inside the dbname value. The timeout comes
    // earlier in the list, so a connect_timeout written in the string replaces it.
    const std::array<const char*, 3> values{kConnectTimeoutSeconds, connection.c_str(), nullptr};
    pg_conn* opened = PQconnectdbParams(keys.data(), values.data(), 1);
    // libpq gives null here only when it cannot allocate the connection object.
    if (opened == nullptr) {
        return Unexpected<OpenFailure>(
            OpenFailure{false, "cannot reach the archive server: out of memory"});
    }
    // Made before the status check, so the destructor finishes a failed connection on each return
    // below.
    std::unique_ptr<PostgresFrameStore> store(new PostgresFrameStore(opened));
    if (PQstatus(opened) != CONNECTION_OK) {
        return Unexpected<OpenFailure>(
            OpenFailure{true, "cannot reach " + Where(opened) + ": " + TrimmedMessage(opened)});
    }
    // Keeps notices below warning, such as those the IF EXISTS clauses of the migrations can
    // raise, out of the output.
    Run(opened, "SET client_min_messages = warning");
    if (auto migrated = store->Migrate(); !migrated) {
        // Passes on whether the connection dropped during migrating, so the caller can tell a
        // server that is away from a database it must not use.
        return Unexpected<OpenFailure>(OpenFailure{store->OutOfReach(), migrated.error()});
    }
    return store;
}

Expected<void, std::string> PostgresFrameStore::Migrate() {
    // Two programs opening a new database at once make its tables once.
    const auto fail = [&](std::string why) {
        Run(connection_, "ROLLBACK");
        return Unexpected<std::string>(std::move(why));
    };
    // The lock is taken before the version is read. A second program opening the same database
    // waits, then sees the tables the first one made.
    if (!Run(connection_, "BEGIN").Ok() || !Run(connection_, kWriteLock).Ok()) {
        return fail(Failure("set up"));
    }
    const Result found = Run(connection_, "SELECT to_regclass('archive_version') IS NOT NULL");
    if (!found.Ok()) {
        return fail(Failure("set up"));
    }
    // A database of version 1 whose version table someone emptied is taken as version 1.
    std::int64_t known = 0;
    // to_regclass gives null for an absent table, and a boolean in text form reads t or f.
    if (found.Text(0, 0) == "t") {
        const Result version = Run(connection_, "SELECT max(version) FROM archive_version");
        if (!version.Ok()) {
            return fail(Failure("read"));
        }
        // max over an emptied table is null and counts as version 1. Values below 1 are raised to
        // 1, so 0 gives 1.
        known = version.Null(0, 0) ? 1 : std::max<std::int64_t>(version.Integer(0, 0), 1);
        if (known > kVersion) {
            return fail(Where(connection_) +
                        " was written by a newer version of the program (archive version " +
                        std::to_string(known) + "; this one knows up to " +
                        std::to_string(kVersion) +
                        "): it is left as it is; use that version, or name another database");
        }
    } else {
        // With no version table, any table, view, materialized view or partitioned table in the
        // current schema counts as another program's data. An empty schema starts from version 0
        // and runs every migration.
        const Result tables = Run(connection_,
                                  "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                  "c.relnamespace WHERE n.nspname = current_schema() "
                                  "AND c.relkind IN ('r', 'v', 'm', 'p')");
        if (!tables.Ok()) {
            return fail(Failure("read"));
        }
        if (tables.Integer(0, 0) > 0) {
            return fail(Where(connection_) +
                        " holds tables of another program: it is left as it is; name another "
                        "database");
        }
    }
    // known 2 runs kMigrations[2] only, and known 3 runs none.
    for (auto step = static_cast<std::size_t>(known); step < kMigrations.size(); ++step) {
        if (!Run(connection_, std::string(kMigrations[step]).c_str()).Ok()) {
            return fail(Failure("set up"));
        }
    }
    // A new database (known 0) has no frames to pack. One at version 1 or 2 gets every station's
    // blocks made inside this same transaction.
    if (known > 0 && known < kVersionWithChannelBlocks) {
        if (auto packed = RepackAll(); !packed) {
            return fail(packed.error());
        }
    }
    // Only a successful COMMIT makes the new tables and blocks visible to other connections.
    if (!Run(connection_, "COMMIT").Ok()) {
        return fail(Failure("set up"));
    }
    return {};
}

// Reads the connection's state now, so after a failed call it tells a dropped connection from a
// refused command.
bool PostgresFrameStore::OutOfReach() const {
    return PQstatus(connection_) != CONNECTION_OK;
}

// Leaves a working connection alone. A broken one gets PQreset, which reconnects with the same
// parameters. The session setting of Open is then applied again, since the new session starts from
// the defaults.
bool PostgresFrameStore::Reconnected() {
    if (PQstatus(connection_) == CONNECTION_OK) {
        return true;
    }
    PQreset(connection_);
    if (PQstatus(connection_) != CONNECTION_OK) {
        return false;
    }
    Run(connection_, "SET client_min_messages = warning");
    return true;
}

// A dropped connection is reported as unreachable, whatever the caller was doing. Otherwise the
// message reads cannot, then the doing, then the database and libpq's last error.
std::string PostgresFrameStore::Failure(std::string_view doing) const {
    if (PQstatus(connection_) != CONNECTION_OK) {
        return "cannot reach " + Where(connection_) + ": " + TrimmedMessage(connection_);
    }
    return "cannot " + std::string(doing) + " " + Where(connection_) + ": " +
           TrimmedMessage(connection_);
}

// All or none: every write happens in one transaction, and any failure, COMMIT's included, ends in
// ROLLBACK. An empty batch touches no connection at all.
Expected<StoreCount, std::string> PostgresFrameStore::Store(std::span<const ArchivedFrame> frames) {
    if (frames.empty()) {
        return StoreCount{};
    }
    // Reconnecting first means a store left out of reach by an earlier call tries again here.
    if (!Reconnected()) {
        return Unexpected<std::string>(Failure("write"));
    }
    if (!Run(connection_, "BEGIN").Ok()) {
        return Unexpected<std::string>(Failure("write"));
    }
    auto stored = StoreInTransaction(frames);
    if (stored && Run(connection_, "COMMIT").Ok()) {
        return stored;
    }
    // A failed COMMIT leaves stored holding a value, so the message comes from the connection
    // instead of from StoreInTransaction.
    const std::string failure = stored ? Failure("write") : stored.error();
    Run(connection_, "ROLLBACK");
    return Unexpected<std::string>(failure);
}

// The order matters: ids first, then the archived frames near the batch, then the plan splitting
// the batch into new frames and further copies, then the writes. The blocks come last, from the
// earliest added time on, so they include the frames just copied.
Expected<StoreCount, std::string> PostgresFrameStore::StoreInTransaction(
    std::span<const ArchivedFrame> frames) {
    // The lock is held to the end of the transaction. No other writer of this database can add the
    // same station, source or frame between the reads below and the writes.
    if (!Run(connection_, kWriteLock).Ok()) {
        return Unexpected<std::string>(Failure("write"));
    }
    // Tries the SELECT, then the INSERT with RETURNING; the first that gives exactly one row gives
    // the id. A failed statement stops at once, as PostgreSQL then aborts the rest of the
    // transaction.
    const auto idOf = [&](const char* find, const char* add, const std::string& first,
                          const std::string& second) -> Expected<std::int64_t, std::string> {
        for (const char* sql : {find, add}) {
            const Result result = Run(connection_, sql, {first, second});
            if (!result.Ok()) {
                break;
            }
            if (result.Rows() == 1) {
                return result.Integer(0, 0);
            }
        }
        return Unexpected<std::string>(Failure("write"));
    };
    const auto ids = IdsOfBatch(
        frames,
        [&](const ArchivedFrame& frame) {
            // own is stored as 1 or 0, so a call sign used as this station and as another station
            // makes two station rows.
            return idOf("SELECT id FROM station WHERE call_sign = $1 AND own = $2",
                        "INSERT INTO station (call_sign, own) VALUES ($1, $2) RETURNING id",
                        frame.station, frame.ownStation ? "1" : "0");
        },
        [&](const FrameSource& source) {
            return idOf("SELECT id FROM source WHERE kind = $1 AND name = $2",
                        "INSERT INTO source (kind, name) VALUES ($1, $2) RETURNING id",
                        std::string(SourceKindName(source.kind)), source.name);
        });
    if (!ids) {
        return Unexpected<std::string>(ids.error());
    }
    const std::vector<FrameAt> at = FramesAt(frames, *ids);
    // Only the archived frames of the spans this batch can touch are read, not the whole table.
    auto known = FramesAround(SpansAround(at), frames.size());
    if (!known) {
        return Unexpected<std::string>(known.error());
    }
    const BatchPlan plan = PlanBatch(frames, *ids, *known);
    if (auto copied = CopyFrames(frames, *ids, plan.added); !copied) {
        return Unexpected<std::string>(copied.error());
    }
    if (auto added = AddSources(frames, *ids, plan.moreSources); !added) {
        return Unexpected<std::string>(added.error());
    }
    // Runs after the frames are written, with the earliest added time, so the blocks made from
    // there on include the new frames.
    if (auto packed = RepackStations(*this, plan.earliestAddedMs); !packed) {
        return Unexpected<std::string>(packed.error());
    }
    return plan.Count();
}

// Reads every archived frame of each station within each span, with one query for all spans, into
// a SameFrames sized for the batch. No spans gives an empty one without a query.
Expected<SameFrames, std::string> PostgresFrameStore::FramesAround(
    const std::vector<StationSpan>& spans, std::size_t batchFrames) {
    SameFrames known(batchFrames);
    if (spans.empty()) {
        return known;
    }
    // Builds three parallel PostgreSQL array literals. Spans (3, 1000, 6000) and (5, 0, 10) give
    // {3,5}, {1000,0} and {6000,10}.
    std::string stations = "{", from = "{", to = "{";
    for (const StationSpan& span : spans) {
        if (stations.size() > 1) {
            for (std::string* array : {&stations, &from, &to}) {
                array->push_back(',');
            }
        }
        stations += std::to_string(span.stationId);
        from += std::to_string(span.fromMs);
        to += std::to_string(span.toMs);
    }
    for (std::string* array : {&stations, &from, &to}) {
        array->push_back('}');
    }
    // Span by span along the frames' key, however few or many the spans: the planner would
    // otherwise take a join with every frame of the table for a few spans.
    const Result found =
        Run(connection_,
            "SELECT s.station_id, f.received_ms, f.line, f.source_id FROM "
            "unnest($1::bigint[], $2::bigint[], $3::bigint[]) AS s (station_id, from_ms, to_ms) "
            "CROSS JOIN LATERAL (SELECT received_ms, line, source_id FROM frame "
            "WHERE received_ms BETWEEN s.from_ms AND s.to_ms AND station_id = s.station_id "
            "OFFSET 0) f",
            {stations, from, to});
    if (!found.Ok()) {
        return Unexpected<std::string>(Failure("read"));
    }
    // Each row gives the station, the archived time, the line and its first source, to match
    // against the batch.
    for (int row = 0; row < found.Rows(); ++row) {
        known.AddArchived(found.Integer(row, 0), found.Text(row, 2),
                          KnownFrame{found.Integer(row, 1), found.Integer(row, 3)});
    }
    return known;
}

// Sends the new frames with COPY in its text form: tab-separated columns, one row per line, and \N
// for no confidence. The command is drained to its end before the connection runs anything else.
Expected<void, std::string> PostgresFrameStore::CopyFrames(std::span<const ArchivedFrame> frames,
                                                           std::span<const FrameIds> ids,
                                                           std::span<const std::size_t> added) {
    if (added.empty()) {
        return {};
    }
    const Result started = Run(connection_,
                               "COPY frame (received_ms, station_id, line, source_id, "
                               "confidence_milli) FROM STDIN");
    // Any status but COPY_IN means the server refused to start the copy.
    if (PQresultStatus(started.Get()) != PGRES_COPY_IN) {
        return Unexpected<std::string>(Failure("write"));
    }
    std::string rows;
    bool sent = true;
    for (const std::size_t i : added) {
        const ArchivedFrame& frame = frames[i];
        // The reception time as stored, in milliseconds since 1970 UTC.
        rows += std::to_string(frame.receivedUtc.time_since_epoch().count());
        rows += '\t';
        rows += std::to_string(ids[i].stationId);
        rows += '\t';
        AppendTabField(rows, frame.line);
        rows += '\t';
        rows += std::to_string(ids[i].sourceId);
        rows += '\t';
        // Confidence is clamped to 0..1 and kept in thousandths: 0.8734 gives 873, and 1.2 gives
        // 1000.
        rows += frame.lowestConfidence
                    ? std::to_string(
                          std::lround(std::clamp(*frame.lowestConfidence, 0.0F, 1.0F) * 1000))
                    : "\\N";
        rows += '\n';
        // Sends in pieces of about 64 KiB (1 << 16 bytes), so the text holds little more than one
        // piece at a time. After one failed send, sent stays false and the later pieces are not
        // sent.
        if (rows.size() >= 1 << 16) {
            sent =
                sent && PQputCopyData(connection_, rows.data(), static_cast<int>(rows.size())) == 1;
            rows.clear();
        }
    }
    sent = sent && PQputCopyData(connection_, rows.data(), static_cast<int>(rows.size())) == 1;
    // Ending with an error message makes the server abort the copy instead of keeping part of it.
    const bool ended =
        PQputCopyEnd(connection_, sent ? nullptr : "the rows could not be sent") == 1;
    bool copied = ended;
    // Drains every result of the COPY. copied stays true only if the end was accepted and each
    // result reports success.
    while (PGresult* next = PQgetResult(connection_)) {
        copied = copied && PQresultStatus(next) == PGRES_COMMAND_OK;
        PQclear(next);
    }
    if (!sent || !copied) {
        return Unexpected<std::string>(Failure("write"));
    }
    return {};
}

// Records the further sources of frames the archive holds already, in one statement for all
// copies.
Expected<void, std::string> PostgresFrameStore::AddSources(
    std::span<const ArchivedFrame> frames, std::span<const FrameIds> ids,
    std::span<const BatchPlan::Copy> copies) {
    if (copies.empty()) {
        return {};
    }
    // The same frame twice from one new source in a batch adds that source once.
    std::set<std::tuple<std::int64_t, std::int64_t, std::string_view, std::int64_t>> seen;
    // Four parallel array literals, with one element per distinct archived time, station, line and
    // source.
    std::string ms = "{", stations = "{", lines = "{", sources = "{";
    for (const BatchPlan::Copy& copy : copies) {
        const FrameIds& id = ids[copy.frame];
        // The set keys on a view of the batch's line, which stays valid as long as frames does.
        if (!seen.emplace(copy.archivedMs, id.stationId, frames[copy.frame].line, id.sourceId)
                 .second) {
            continue;
        }
        if (ms.size() > 1) {
            for (std::string* array : {&ms, &stations, &lines, &sources}) {
                array->push_back(',');
            }
        }
        ms += std::to_string(copy.archivedMs);
        stations += std::to_string(id.stationId);
        // Quoted and escaped, as a line can hold commas, braces or quotes.
        AppendQuoted(lines, frames[copy.frame].line);
        sources += std::to_string(id.sourceId);
    }
    // The statement below inserts only the pairs frame_source lacks. It then raises each frame's
    // more_sources by how many were inserted for it, so two new sources of one frame add 2.
    for (std::string* array : {&ms, &stations, &lines, &sources}) {
        array->push_back('}');
    }
    // A source the frame had already is not counted again.
    const Result added = Run(
        connection_,
        "WITH added AS (INSERT INTO frame_source (received_ms, station_id, line, source_id) "
        "SELECT * FROM unnest($1::bigint[], $2::bigint[], $3::text[], $4::bigint[]) "
        "ON CONFLICT DO NOTHING RETURNING received_ms, station_id, line) "
        "UPDATE frame f SET more_sources = f.more_sources + a.n FROM (SELECT received_ms, "
        "station_id, line, count(*) AS n FROM added GROUP BY received_ms, station_id, line) a "
        "WHERE f.received_ms = a.received_ms AND f.station_id = a.station_id AND f.line = a.line",
        {ms, stations, lines, sources});
    if (!added.Ok()) {
        return Unexpected<std::string>(Failure("write"));
    }
    return {};
}

// Gives the start of the station's latest block starting at or before atMs, or nothing when the
// station has no such block.
Expected<std::optional<std::int64_t>, std::string> PostgresFrameStore::BlockStartingBy(
    std::int64_t stationId, std::int64_t atMs) {
    const Result found = Run(connection_,
                             "SELECT first_ms FROM channel_block WHERE station_id = $1 AND "
                             "first_ms <= $2 ORDER BY first_ms DESC LIMIT 1",
                             {std::to_string(stationId), std::to_string(atMs)});
    if (!found.Ok()) {
        return Unexpected<std::string>(Failure("read"));
    }
    if (found.Rows() == 0) {
        return std::optional<std::int64_t>();
    }
    return std::optional<std::int64_t>(found.Integer(0, 0));
}

// Gives the resistance carried after the station's latest block starting before beforeMs, or
// nothing when there is none.
Expected<std::optional<double>, std::string> PostgresFrameStore::OhmsBefore(std::int64_t stationId,
                                                                            std::int64_t beforeMs) {
    // float8send: the value's exact bits, whatever the server's settings for text.
    const Result found = Run(connection_,
                             "SELECT float8send(ohms_after) FROM channel_block WHERE station_id = "
                             "$1 AND first_ms < $2 ORDER BY first_ms DESC LIMIT 1",
                             {std::to_string(stationId), std::to_string(beforeMs)}, kBinary);
    if (!found.Ok()) {
        return Unexpected<std::string>(Failure("read"));
    }
    if (found.Rows() == 0) {
        return std::optional<double>();
    }
    // A float8send value has eight bytes; any other length is reported as a damaged block.
    if (found.Text(0, 0).size() != 8) {
        return Unexpected<std::string>(Damaged());
    }
    // The bytes are the double's bits, highest first, so bit_cast of the assembled integer gives
    // back the exact value.
    return std::optional<double>(std::bit_cast<double>(BigEndian(found.Text(0, 0))));
}

// Removes the station's blocks whose first time is at or after fromMs. Blocks starting earlier
// stay, even if they reach past it.
Expected<void, std::string> PostgresFrameStore::DropBlocksFrom(std::int64_t stationId,
                                                               std::int64_t fromMs) {
    if (!Run(connection_, "DELETE FROM channel_block WHERE station_id = $1 AND first_ms >= $2",
             {std::to_string(stationId), std::to_string(fromMs)})
             .Ok()) {
        return Unexpected<std::string>(Failure("write"));
    }
    return {};
}

// Feeds the builder the station's frames from fromMs on, one row at a time, in Read's order.
Expected<void, std::string> PostgresFrameStore::AddFramesFrom(std::int64_t stationId,
                                                              std::int64_t fromMs,
                                                              ChannelBlockBuilder& builder) {
    // In the order Read gives, so that the resistance carried from frame to frame is the
    // same; row by row, for a database brought to the version with blocks holds millions.
    // Along the frames' key, which gives that order: until the server has looked at the
    // frames of an import (its statistics come a minute or more later) it takes a range of
    // the newest few hundred for a third of the table and reads all of it instead.
    if (!Run(connection_, "SET LOCAL enable_seqscan = off; SET LOCAL enable_bitmapscan = off")
             .Ok()) {
        return Unexpected<std::string>(Failure("read"));
    }
    // SET LOCAL lasts to the end of the current transaction, and both Store and Migrate hold one
    // open around the repacking.
    const std::string station = std::to_string(stationId);
    const std::string from = std::to_string(fromMs);
    const std::array<const char*, 2> values{station.c_str(), from.c_str()};
    // Single-row mode must be set right after sending and before the first PQgetResult. Each row
    // then arrives as its own PGRES_SINGLE_TUPLE result, followed by a final result with no rows.
    if (PQsendQueryParams(
            connection_,
            "SELECT received_ms, line, confidence_milli FROM frame WHERE station_id = $1 AND "
            "received_ms >= $2 ORDER BY received_ms, station_id, line",
            2, nullptr, values.data(), nullptr, nullptr, 0) == 0 ||
        PQsetSingleRowMode(connection_) == 0) {
        return Unexpected<std::string>(Failure("read"));
    }
    bool failed = false;
    // Reads to the end even after a failure, because the connection takes no new command until
    // every result is fetched.
    while (PGresult* next = PQgetResult(connection_)) {
        const Result row(next);
        if (PQresultStatus(next) == PGRES_SINGLE_TUPLE) {
            std::optional<float> confidence;
            if (!row.Null(0, 2)) {
                confidence = ConfidenceOfMilli(row.Integer(0, 2));
            }
            builder.Add(row.Integer(0, 0), row.Text(0, 1), confidence);
        } else if (!row.Ok()) {
            failed = true;
        }
    }
    // Turns both planner settings back on for the rest of the transaction.
    if (failed ||
        !Run(connection_, "SET LOCAL enable_seqscan = on; SET LOCAL enable_bitmapscan = on").Ok()) {
        return Unexpected<std::string>(Failure("read"));
    }
    return {};
}

// Writes blocks in statements of up to kBlocksPerInsert rows. The numbers go as text parameters,
// and the resistance, times and channels as binary ones.
Expected<void, std::string> PostgresFrameStore::InsertBlocks(std::int64_t stationId,
                                                             std::span<const ChannelBlock> blocks) {
    // Station, first and last time, frame count, resistance and times, then one column per
    // channel.
    constexpr int kColumns = 6 + kChannelCount;
    const std::string station = std::to_string(stationId);
    for (std::size_t first = 0; first < blocks.size(); first += kBlocksPerInsert) {
        // 450 blocks go as statements of 200, 200 and 50.
        const auto some = blocks.subspan(first, std::min(kBlocksPerInsert, blocks.size() - first));
        std::string sql =
            "INSERT INTO channel_block (station_id, first_ms, last_ms, frames, ohms_after, "
            "times, channel_0, channel_1, channel_2, channel_3, channel_4, channel_5, "
            "channel_6, channel_7, channel_8) VALUES ";
        std::vector<std::string> numbers;
        // Reserved so the three pushes per block never reallocate, as values holds pointers into
        // these strings and a reallocation could move them.
        numbers.reserve(some.size() * 3);
        // Sized up front for the same reason: values points into each entry.
        std::vector<std::array<char, 8>> ohms(some.size());
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        const auto add = [&](const char* value, std::size_t length, int format) {
            values.push_back(value);
            lengths.push_back(static_cast<int>(length));
            formats.push_back(format);
        };
        for (std::size_t b = 0; b < some.size(); ++b) {
            const ChannelBlock& block = some[b];
            // The block's first parameter number. Block 0 takes $1 to $kColumns, and block 1
            // starts at $kColumns + 1.
            const std::size_t p = values.size() + 1;
            sql += b == 0 ? "(" : ", (";
            for (std::size_t c = 0; c < static_cast<std::size_t>(kColumns); ++c) {
                sql += c == 0 ? "$" : ", $";
                sql += std::to_string(p + c);
            }
            sql += ')';
            numbers.push_back(std::to_string(block.firstMs));
            numbers.push_back(std::to_string(block.lastMs));
            numbers.push_back(std::to_string(block.frames));
            // For text parameters libpq ignores the length and reads up to the terminating null.
            add(station.c_str(), station.size(), 0);
            for (std::size_t n = numbers.size() - 3; n < numbers.size(); ++n) {
                add(numbers[n].c_str(), numbers[n].size(), 0);
            }
            // The resistance in the server's binary form: its exact bits, no text between.
            PutBigEndian(ohms[b].data(), std::bit_cast<std::uint64_t>(block.ohmsAfter));
            // Binary parameters need their exact length, since bytea data may hold zero bytes.
            add(ohms[b].data(), 8, 1);
            add(block.times.data(), block.times.size(), 1);
            for (const std::string& column : block.channels) {
                add(column.data(), column.size(), 1);
            }
        }
        const Result inserted(PQexecParams(connection_, sql.c_str(),
                                           static_cast<int>(values.size()), nullptr, values.data(),
                                           lengths.data(), formats.data(), 0));
        if (!inserted.Ok()) {
            return Unexpected<std::string>(Failure("write"));
        }
    }
    return {};
}

// Makes every station's blocks again from its first frame, with the minimum time standing for no
// lower bound. The first failure stops the loop and is returned.
Expected<void, std::string> PostgresFrameStore::RepackAll() {
    const Result stations = Run(connection_, "SELECT id FROM station ORDER BY id");
    if (!stations.Ok()) {
        return Unexpected<std::string>(Failure("read"));
    }
    for (int row = 0; row < stations.Rows(); ++row) {
        if (auto packed = RepackStation(*this, stations.Integer(row, 0),
                                        std::numeric_limits<std::int64_t>::min());
            !packed) {
            return packed;
        }
    }
    return {};
}

// Builds one channel's series from the packed blocks, so no frame line is decoded. Blocks come in
// station order, then time order. Each station becomes one part, and the parts are merged at the
// end.
std::optional<Expected<ChannelSeries, std::string>> PostgresFrameStore::ReadPackedChannel(
    const FrameQuery& query, int channel) {
    using Series = Expected<ChannelSeries, std::string>;
    // A channel outside 0..kChannelCount-1 gives an empty series, not an error.
    if (channel < 0 || channel >= kChannelCount) {
        return Series(ChannelSeries{});
    }
    if (!Reconnected()) {
        return Series(Unexpected<std::string>(Failure("read")));
    }
    // Missing bounds become the int64 extremes, which every block's times lie within.
    const std::int64_t since = query.since ? query.since->time_since_epoch().count()
                                           : std::numeric_limits<std::int64_t>::min();
    const std::int64_t until = query.until ? query.until->time_since_epoch().count()
                                           : std::numeric_limits<std::int64_t>::max();
    // Bytes as they are, the numbers too: no text to make and parse for each block.
    std::string sql = "SELECT int8send(b.station_id), int8send(b.first_ms), b.times, b.channel_" +
                      std::to_string(channel) +
                      ", t.call_sign, t.own <> 0 FROM channel_block b JOIN station t ON t.id = "
                      "b.station_id";
    // The station filter joins the ON condition. Blocks of other stations then find no station row
    // and drop out.
    if (query.station) {
        sql += " AND t.call_sign = $3";
    }
    // Blocks are chosen by overlap with since..until, so a block may hold points on either side of
    // the range. The bounds therefore go on to AppendChannelPoints with its bytes.
    sql += " WHERE b.last_ms >= $1 AND b.first_ms <= $2 ORDER BY b.station_id, b.first_ms";
    const std::string from = std::to_string(since);
    const std::string to = std::to_string(until);
    std::vector<const char*> values{from.c_str(), to.c_str()};
    if (query.station) {
        values.push_back(query.station->c_str());
    }
    const Result blocks(PQexecParams(connection_, sql.c_str(), static_cast<int>(values.size()),
                                     nullptr, values.data(), nullptr, nullptr, kBinary));
    if (!blocks.Ok()) {
        return Series(Unexpected<std::string>(Failure("read")));
    }
    std::vector<ChannelSeries> parts;
    std::optional<std::string_view> lastStation;
    for (int row = 0; row < blocks.Rows(); ++row) {
        const std::string_view station = blocks.Text(row, 0);
        const std::string_view firstMs = blocks.Text(row, 1);
        // int8send gives eight bytes; any other length is taken as damage.
        if (station.size() != 8 || firstMs.size() != 8) {
            return Series(Unexpected<std::string>(Damaged()));
        }
        // The station's eight bytes are compared without being parsed. Rows are sorted by station,
        // so each change opens the next part.
        if (station != lastStation) {
            parts.emplace_back();
            parts.back().stations.push_back(
                SeriesStation{std::string(blocks.Text(row, 4)), blocks.Text(row, 5) == "\x01"});
            lastStation = station;
        }
        if (!AppendChannelPoints(static_cast<std::int64_t>(BigEndian(firstMs)), blocks.Text(row, 2),
                                 blocks.Text(row, 3), since, until, parts.back())) {
            return Series(Unexpected<std::string>(Damaged()));
        }
    }
    for (ChannelSeries& part : parts) {
        // Each part holds one station, so every point takes index 0 of that part's stations.
        part.stationOf.assign(part.receivedMs.size(), 0);
    }
    // The per-station parts become one series here.
    return Series(MergedChannelSeries(std::move(parts)));
}

// The message used when a block's bytes do not have the expected shape.
std::string PostgresFrameStore::Damaged() const {
    return "cannot read " + Where(connection_) + ": a block of channel values is damaged";
}

// Hands each frame of the query to visit as its row arrives, ordered by time, station and line.
// The C collation of line matches the file store's byte order.
Expected<void, std::string> PostgresFrameStore::Read(
    const FrameQuery& query, const std::function<void(const StoredFrameView&)>& visit) {
    if (!Reconnected()) {
        return Unexpected<std::string>(Failure("read"));
    }
    std::string sql =
        "SELECT f.received_ms, f.line, t.call_sign, t.own, f.confidence_milli, f.more_sources "
        "FROM frame f JOIN station t ON t.id = f.station_id "
        "WHERE f.received_ms BETWEEN $1 AND $2";
    // Missing bounds become the int64 extremes, so BETWEEN keeps every time.
    const std::string since =
        std::to_string(query.since ? query.since->time_since_epoch().count()
                                   : std::numeric_limits<std::int64_t>::min());
    const std::string until =
        std::to_string(query.until ? query.until->time_since_epoch().count()
                                   : std::numeric_limits<std::int64_t>::max());
    std::vector<const char*> values{since.c_str(), until.c_str()};
    if (query.station) {
        sql += " AND t.call_sign = $3";
        values.push_back(query.station->c_str());
    }
    sql += " ORDER BY f.received_ms, f.station_id, f.line";
    // Row by row: a million frames are never held at once.
    if (PQsendQueryParams(connection_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                          values.data(), nullptr, nullptr, 0) == 0 ||
        PQsetSingleRowMode(connection_) == 0) {
        return Unexpected<std::string>(Failure("read"));
    }
    // Only the first failure is kept. Later rows are still fetched but not visited, because the
    // connection must be drained.
    std::optional<std::string> failure;
    while (PGresult* next = PQgetResult(connection_)) {
        const Result row(next);
        if (PQresultStatus(next) == PGRES_SINGLE_TUPLE) {
            if (failure) {
                continue;
            }
            std::optional<float> confidence;
            if (!row.Null(0, 4)) {
                confidence = ConfidenceOfMilli(row.Integer(0, 4));
            }
            // The views point into the row's result and live only during visit. The source count
            // is the frame's first source plus more_sources.
            visit(StoredFrameView{row.Integer(0, 0), row.Text(0, 1), row.Text(0, 2),
                                  row.Integer(0, 3) != 0, confidence,
                                  static_cast<std::uint32_t>(row.Integer(0, 5)) + 1});
        } else if (!row.Ok() && !failure) {
            failure = Failure("read");
        }
    }
    if (failure) {
        return Unexpected<std::string>(*failure);
    }
    return {};
}

// Gives the frame's first source from frame, then its further ones from frame_source. A kind
// SourceKindNamed does not recognise is left out.
Expected<std::vector<FrameSource>, std::string> PostgresFrameStore::SourcesOf(
    std::string_view station, std::int64_t receivedMs, std::string_view line) {
    if (!Reconnected()) {
        return Unexpected<std::string>(Failure("read"));
    }
    const Result found =
        Run(connection_,
            "SELECT s.kind, s.name FROM frame f JOIN station t ON t.id = f.station_id "
            "JOIN source s ON s.id = f.source_id "
            "WHERE f.received_ms = $1 AND t.call_sign = $2 AND f.line = $3 "
            "UNION ALL SELECT s.kind, s.name FROM frame_source f JOIN station t ON t.id = "
            "f.station_id JOIN source s ON s.id = f.source_id "
            "WHERE f.received_ms = $1 AND t.call_sign = $2 AND f.line = $3",
            {std::to_string(receivedMs), std::string(station), std::string(line)});
    if (!found.Ok()) {
        return Unexpected<std::string>(Failure("read"));
    }
    std::vector<FrameSource> sources;
    for (int row = 0; row < found.Rows(); ++row) {
        if (const auto kind = SourceKindNamed(found.Text(row, 0))) {
            sources.push_back(FrameSource{*kind, std::string(found.Text(row, 1))});
        }
    }
    return sources;
}

// Counts frame rows, so a frame received by several sources counts once.
Expected<std::uint64_t, std::string> PostgresFrameStore::FrameCount() {
    if (!Reconnected()) {
        return Unexpected<std::string>(Failure("read"));
    }
    const Result count = Run(connection_, "SELECT count(*) FROM frame");
    if (!count.Ok()) {
        return Unexpected<std::string>(Failure("read"));
    }
    return static_cast<std::uint64_t>(count.Integer(0, 0));
}

}  // namespace selvano
