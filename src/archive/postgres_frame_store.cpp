#include "archive/postgres_frame_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace selvano {

namespace {

// The tables' version, kept in archive_version, and the SQL that makes each one.
constexpr int kVersion = 1;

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

// The key of the transaction-wide lock that writers of the archive take in turn.
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(7301955520)";

// Connecting to a host that does not answer gives up after this many seconds, unless the
// connection string says otherwise.
constexpr const char* kConnectTimeoutSeconds = "10";

class Result {
  public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    PGresult* Get() const { return result_; }
    bool Ok() const {
        const ExecStatusType status = PQresultStatus(result_);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ||
               status == PGRES_SINGLE_TUPLE;
    }
    int Rows() const { return PQntuples(result_); }
    std::string_view Text(int row, int column) const {
        return {PQgetvalue(result_, row, column),
                static_cast<std::size_t>(PQgetlength(result_, row, column))};
    }
    std::int64_t Integer(int row, int column) const {
        return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
    }
    bool Null(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }

  private:
    PGresult* result_;
};

Result Run(pg_conn* connection, const char* sql) {
    return Result(PQexec(connection, sql));
}

Result Run(pg_conn* connection, const char* sql, std::initializer_list<std::string> parameters) {
    std::vector<const char*> values;
    for (const std::string& parameter : parameters) {
        values.push_back(parameter.c_str());
    }
    return Result(PQexecParams(connection, sql, static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0));
}

// A PostgreSQL array of texts: {"a","b"} with quotes and backslashes escaped.
void AppendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

std::string TrimmedMessage(pg_conn* connection) {
    std::string message = PQerrorMessage(connection);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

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

PostgresFrameStore::PostgresFrameStore(pg_conn* connection) : connection_(connection) {}

PostgresFrameStore::~PostgresFrameStore() {
    PQfinish(connection_);
}

Expected<std::unique_ptr<PostgresFrameStore>, PostgresFrameStore::OpenFailure>
PostgresFrameStore::Open(const std::string& connection) {
    // libpq's word on a string it cannot read quotes the string, password and all: it is
    // not passed on.
    char* unreadable = nullptr;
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
    const std::array<const char*, 3> values{kConnectTimeoutSeconds, connection.c_str(), nullptr};
    pg_conn* opened = PQconnectdbParams(keys.data(), values.data(), 1);
    if (opened == nullptr) {
        return Unexpected<OpenFailure>(
            OpenFailure{false, "cannot reach the archive server: out of memory"});
    }
    std::unique_ptr<PostgresFrameStore> store(new PostgresFrameStore(opened));
    if (PQstatus(opened) != CONNECTION_OK) {
        return Unexpected<OpenFailure>(
            OpenFailure{true, "cannot reach " + Where(opened) + ": " + TrimmedMessage(opened)});
    }
    Run(opened, "SET client_min_messages = warning");
    if (auto migrated = store->Migrate(); !migrated) {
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
    if (!Run(connection_, "BEGIN").Ok() || !Run(connection_, kWriteLock).Ok()) {
        return fail(Failure("set up"));
    }
    const Result found = Run(connection_, "SELECT to_regclass('archive_version') IS NOT NULL");
    if (!found.Ok()) {
        return fail(Failure("set up"));
    }
    if (found.Text(0, 0) == "t") {
        const Result version = Run(connection_, "SELECT max(version) FROM archive_version");
        if (!version.Ok()) {
            return fail(Failure("read"));
        }
        const std::int64_t known = version.Null(0, 0) ? 0 : version.Integer(0, 0);
        if (known > kVersion) {
            return fail(Where(connection_) +
                        " was written by a newer version of the program (archive version " +
                        std::to_string(known) + "; this one knows up to " +
                        std::to_string(kVersion) +
                        "): it is left as it is; use that version, or name another database");
        }
        Run(connection_, "COMMIT");
        return {};
    }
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
    if (!Run(connection_, std::string(kVersion1).c_str()).Ok() ||
        !Run(connection_, "COMMIT").Ok()) {
        return fail(Failure("set up"));
    }
    return {};
}

bool PostgresFrameStore::OutOfReach() const {
    return PQstatus(connection_) != CONNECTION_OK;
}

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

std::string PostgresFrameStore::Failure(std::string_view doing) const {
    if (PQstatus(connection_) != CONNECTION_OK) {
        return "cannot reach " + Where(connection_) + ": " + TrimmedMessage(connection_);
    }
    return "cannot " + std::string(doing) + " " + Where(connection_) + ": " +
           TrimmedMessage(connection_);
}

Expected<StoreCount, std::string> PostgresFrameStore::Store(std::span<const ArchivedFrame> frames) {
    if (frames.empty()) {
        return StoreCount{};
    }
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
    const std::string failure = stored ? Failure("write") : stored.error();
    Run(connection_, "ROLLBACK");
    return Unexpected<std::string>(failure);
}

Expected<StoreCount, std::string> PostgresFrameStore::StoreInTransaction(
    std::span<const ArchivedFrame> frames) {
    if (!Run(connection_, kWriteLock).Ok()) {
        return Unexpected<std::string>(Failure("write"));
    }
    // Stations and sources are few: each is looked up, or added, once per batch.
    const auto idOf = [&](const char* find, const char* add, const std::string& first,
                          const std::string& second) -> std::optional<std::int64_t> {
        for (const char* sql : {find, add}) {
            const Result result = Run(connection_, sql, {first, second});
            if (!result.Ok()) {
                return std::nullopt;
            }
            if (result.Rows() == 1) {
                return result.Integer(0, 0);
            }
        }
        return std::nullopt;
    };
    std::map<std::pair<std::string_view, bool>, std::int64_t> stations;
    std::map<std::pair<FrameSourceKind, std::string_view>, std::int64_t> sources;
    std::string ms = "{", stationIds = "{", lines = "{", sourceIds = "{", confidences = "{";
    for (const ArchivedFrame& frame : frames) {
        auto station = stations.find({frame.station, frame.ownStation});
        if (station == stations.end()) {
            const auto id =
                idOf("SELECT id FROM station WHERE call_sign = $1 AND own = $2",
                     "INSERT INTO station (call_sign, own) VALUES ($1, $2) RETURNING id",
                     frame.station, frame.ownStation ? "1" : "0");
            if (!id) {
                return Unexpected<std::string>(Failure("write"));
            }
            station =
                stations.emplace(std::pair{std::string_view(frame.station), frame.ownStation}, *id)
                    .first;
        }
        auto source = sources.find({frame.source.kind, frame.source.name});
        if (source == sources.end()) {
            const auto id = idOf("SELECT id FROM source WHERE kind = $1 AND name = $2",
                                 "INSERT INTO source (kind, name) VALUES ($1, $2) RETURNING id",
                                 std::string(SourceKindName(frame.source.kind)), frame.source.name);
            if (!id) {
                return Unexpected<std::string>(Failure("write"));
            }
            source =
                sources
                    .emplace(std::pair{frame.source.kind, std::string_view(frame.source.name)}, *id)
                    .first;
        }
        if (ms.size() > 1) {
            for (std::string* array : {&ms, &stationIds, &lines, &sourceIds, &confidences}) {
                array->push_back(',');
            }
        }
        ms += std::to_string(frame.receivedUtc.time_since_epoch().count());
        stationIds += std::to_string(station->second);
        AppendQuoted(lines, frame.line);
        sourceIds += std::to_string(source->second);
        confidences += frame.lowestConfidence
                           ? std::to_string(std::lround(
                                 std::clamp(*frame.lowestConfidence, 0.0F, 1.0F) * 1000))
                           : "NULL";
    }
    for (std::string* array : {&ms, &stationIds, &lines, &sourceIds, &confidences}) {
        array->push_back('}');
    }
    const Result stored =
        Run(connection_,
            "SELECT added, already_had FROM store_frames($1::bigint[], "
            "$2::bigint[], $3::text[], $4::bigint[], $5::integer[], $6)",
            {ms, stationIds, lines, sourceIds, confidences, std::to_string(kSameFrameWithinMs)});
    if (!stored.Ok() || stored.Rows() != 1) {
        return Unexpected<std::string>(Failure("write"));
    }
    StoreCount count;
    count.added = static_cast<std::uint64_t>(stored.Integer(0, 0));
    count.alreadyHad = static_cast<std::uint64_t>(stored.Integer(0, 1));
    return count;
}

Expected<void, std::string> PostgresFrameStore::Read(
    const FrameQuery& query, const std::function<void(const StoredFrameView&)>& visit) {
    if (!Reconnected()) {
        return Unexpected<std::string>(Failure("read"));
    }
    std::string sql =
        "SELECT f.received_ms, f.line, t.call_sign, t.own, f.confidence_milli, f.more_sources "
        "FROM frame f JOIN station t ON t.id = f.station_id "
        "WHERE f.received_ms BETWEEN $1 AND $2";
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
    std::optional<std::string> failure;
    while (PGresult* next = PQgetResult(connection_)) {
        const Result row(next);
        if (PQresultStatus(next) == PGRES_SINGLE_TUPLE) {
            if (failure) {
                continue;
            }
            std::optional<float> confidence;
            if (!row.Null(0, 4)) {
                confidence = static_cast<float>(row.Integer(0, 4)) / 1000.0F;
            }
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
