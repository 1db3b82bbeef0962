/*
 * Puts a server-side FrameStore behind a local SQLite spool. Store first drains the spool through
 * SendWaiting, in seq order and kSendBatch rows at a time, and deletes each batch only after the
 * server accepts it; then it passes on the new frames. Keep writes the frames to the spool in one
 * transaction when Server() declines (inside the retry wait, or after a failed connect) or the
 * server turns out of reach. Every read except SourcesOf flushes through Store({}) first.
 * ServerFailed sets failure_ and nextTry_, and Server() reads them.
 */
#include "archive/spooled_frame_store.h"

#include <sqlite3.h>

#include "archive/sqlite_text.h"

namespace selvano {

namespace {

// SQLite waits up to this long on a lock held by another program sharing the spool before a
// statement fails as busy.
constexpr int kBusyTimeoutMs = 10000;
// Frames sent to the server in one batch when the spool is emptied.
constexpr int kSendBatch = 20000;

// seq is the rowid, which normally gets one above the largest present, so ORDER BY seq gives the
// order the frames were kept. confidence is NULL for frames without lowestConfidence.
constexpr const char* kSpoolTable = R"sql(
CREATE TABLE IF NOT EXISTS waiting_frame (
    seq INTEGER PRIMARY KEY,
    received_ms INTEGER NOT NULL,
    line TEXT NOT NULL,
    station TEXT NOT NULL,
    own INTEGER NOT NULL,
    source_kind TEXT NOT NULL,
    source_name TEXT NOT NULL,
    confidence REAL
);
)sql";

void Add(StoreCount& total, const StoreCount& more) {
    total.added += more.added;
    total.alreadyHad += more.alreadyHad;
}

}  // namespace

SpooledFrameStore::SpooledFrameStore(sqlite3* spool, std::string name, Connect connect,
                                     std::chrono::milliseconds retryAfter)
    : spool_(spool),
      name_(std::move(name)),
      connect_(std::move(connect)),
      retryAfter_(retryAfter) {}

SpooledFrameStore::~SpooledFrameStore() {
    sqlite3_close(spool_);
}

std::string SpooledFrameStore::SpoolFailure(std::string_view doing) const {
    return "cannot " + std::string(doing) + " the frames waiting for the archive server in '" +
           name_ + "': " + sqlite3_errmsg(spool_);
}

Expected<std::unique_ptr<SpooledFrameStore>, std::string> SpooledFrameStore::Open(
    const std::filesystem::path& spoolFile, Connect connect, std::chrono::milliseconds retryAfter) {
    std::error_code error;
    if (spoolFile.has_parent_path()) {
        std::filesystem::create_directories(spoolFile.parent_path(), error);
    }
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(spoolFile.string().c_str(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Made even when opening failed, so the destructor closes any handle SQLite returned and
    // SpoolFailure can read its error message.
    std::unique_ptr<SpooledFrameStore> store(
        new SpooledFrameStore(db, spoolFile.string(), std::move(connect), retryAfter));
    if (opened != SQLITE_OK) {
        return Unexpected<std::string>(store->SpoolFailure("open"));
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // WAL lets one program read the spool while another writes to it. IF NOT EXISTS keeps frames
    // left waiting by an earlier run.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, kSpoolTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return Unexpected<std::string>(store->SpoolFailure("open"));
    }
    return store;
}

FrameStore* SpooledFrameStore::Server() {
    // Inside the wait after a failure nothing is tried, and failure_ still holds the last reason
    // for callers to report.
    if (std::chrono::steady_clock::now() < nextTry_) {
        return nullptr;
    }
    // A connected store is kept across failures; only a missing one is opened again, and a failed
    // open starts a new wait.
    if (!server_) {
        auto connected = connect_();
        if (!connected) {
            ServerFailed(connected.error());
            return nullptr;
        }
        server_ = std::move(*connected);
    }
    return server_.get();
}

void SpooledFrameStore::ServerFailed(std::string why) {
    failure_ = std::move(why);
    nextTry_ = std::chrono::steady_clock::now() + retryAfter_;
}

Expected<StoreCount, std::string> SpooledFrameStore::SendWaiting() {
    StoreCount sent;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(spool_,
                           "SELECT seq, received_ms, line, station, own, source_kind, "
                           "source_name, confidence FROM waiting_frame ORDER BY seq LIMIT ?1",
                           -1, &select, nullptr) != SQLITE_OK) {
        return Unexpected<std::string>(SpoolFailure("read"));
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> selecting(select, sqlite3_finalize);
    for (;;) {
        std::vector<ArchivedFrame> batch;
        std::int64_t last = 0;
        sqlite3_bind_int(select, 1, kSendBatch);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(select)) == SQLITE_ROW) {
            // Rows come ascending by seq, so last ends as the highest seq of the batch.
            last = sqlite3_column_int64(select, 0);
            ArchivedFrame frame;
            frame.receivedUtc =
                ReceptionTime(std::chrono::milliseconds(sqlite3_column_int64(select, 1)));
            frame.line = SqliteText(select, 2);
            frame.station = SqliteText(select, 3);
            frame.ownStation = sqlite3_column_int(select, 4) != 0;
            // An unrecognised kind name falls back to Import rather than failing the batch.
            frame.source.kind =
                SourceKindNamed(SqliteText(select, 5)).value_or(FrameSourceKind::Import);
            frame.source.name = SqliteText(select, 6);
            if (sqlite3_column_type(select, 7) != SQLITE_NULL) {
                frame.lowestConfidence = static_cast<float>(sqlite3_column_double(select, 7));
            }
            batch.push_back(std::move(frame));
        }
        // Resetting ends the read before the server is asked and before the DELETE, so no
        // statement stays open on the spool meanwhile.
        sqlite3_reset(select);
        if (step != SQLITE_DONE) {
            return Unexpected<std::string>(SpoolFailure("read"));
        }
        if (batch.empty()) {
            return sent;
        }
        // server_ is set here because SendWaiting is called only after Server() returned it.
        const auto stored = server_->Store(batch);
        if (!stored) {
            return Unexpected<std::string>(stored.error());
        }
        Add(sent, *stored);
        // Only now, after the server's commit, do the frames leave the spool.
        const std::string drop = "DELETE FROM waiting_frame WHERE seq <= " + std::to_string(last);
        if (sqlite3_exec(spool_, drop.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            return Unexpected<std::string>(SpoolFailure("write"));
        }
    }
}

Expected<void, std::string> SpooledFrameStore::Keep(std::span<const ArchivedFrame> frames) {
    // IMMEDIATE takes the write lock at the start, so a second program's writer waits out the busy
    // timeout instead of failing halfway. The whole batch is kept, or none of it.
    if (sqlite3_exec(spool_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return Unexpected<std::string>(SpoolFailure("keep"));
    }
    sqlite3_stmt* insert = nullptr;
    bool kept = sqlite3_prepare_v2(spool_,
                                   "INSERT INTO waiting_frame (received_ms, line, station, own, "
                                   "source_kind, source_name, confidence) "
                                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                   -1, &insert, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; kept && i < frames.size(); ++i) {
        const ArchivedFrame& frame = frames[i];
        const std::string_view kind = SourceKindName(frame.source.kind);
        sqlite3_bind_int64(insert, 1, frame.receivedUtc.time_since_epoch().count());
        // SQLITE_STATIC is enough here: the strings live in frames, which outlast each step.
        sqlite3_bind_text(insert, 2, frame.line.data(), static_cast<int>(frame.line.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, frame.station.data(), static_cast<int>(frame.station.size()),
                          SQLITE_STATIC);
        sqlite3_bind_int(insert, 4, frame.ownStation ? 1 : 0);
        sqlite3_bind_text(insert, 5, kind.data(), static_cast<int>(kind.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 6, frame.source.name.data(),
                          static_cast<int>(frame.source.name.size()), SQLITE_STATIC);
        if (frame.lowestConfidence) {
            sqlite3_bind_double(insert, 7, *frame.lowestConfidence);
        } else {
            sqlite3_bind_null(insert, 7);
        }
        kept = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (!kept || sqlite3_exec(spool_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The message is taken before ROLLBACK, which would replace SQLite's last error.
        const std::string failure = SpoolFailure("keep");
        sqlite3_exec(spool_, "ROLLBACK", nullptr, nullptr, nullptr);
        return Unexpected<std::string>(failure);
    }
    return {};
}

Expected<StoreCount, std::string> SpooledFrameStore::Store(std::span<const ArchivedFrame> frames) {
    StoreCount count;
    // If the drain succeeds and the server takes the frames, both counts return. If the drain
    // fails while the server answers, the reason goes to waitingBecause and the new frames are
    // still sent. If the server is out of reach or Server() returns nothing, the frames go to the
    // spool with failure_. If the server refuses the new frames, that is an error and nothing is
    // spooled.
    if (FrameStore* server = Server()) {
        // What waits goes first, so that the server receives frames in the order they came.
        // Frames the server refuses while it answers stay in the spool, told at each try,
        // and do not hold back the frames after them.
        auto sent = SendWaiting();
        if (sent) {
            Add(count, *sent);
        } else if (server->OutOfReach()) {
            ServerFailed(sent.error());
        } else {
            count.waitingBecause = "frames kept earlier stay on this machine: " + sent.error();
        }
        if (sent || !server->OutOfReach()) {
            // An empty batch only drains the spool; the reads use this to flush it.
            if (frames.empty()) {
                return count;
            }
            auto stored = server->Store(frames);
            if (stored) {
                Add(count, *stored);
                return count;
            }
            if (!server->OutOfReach()) {
                // Refused, not away: the caller keeps the frames, as with a file's full disk.
                return Unexpected<std::string>(stored.error());
            }
            // Starts the retry wait; the frames fall through to the spool below.
            ServerFailed(stored.error());
        }
    }
    if (frames.empty()) {
        return count;
    }
    if (auto kept = Keep(frames); !kept) {
        return Unexpected<std::string>(kept.error() + " (and the archive server: " + failure_ +
                                       ")");
    }
    // Any waitingBecause set by a failed drain above is replaced by the server's failure.
    count.waiting = frames.size();
    count.waitingBecause = failure_;
    return count;
}

Expected<void, std::string> SpooledFrameStore::Read(
    const FrameQuery& query, const std::function<void(const StoredFrameView&)>& visit) {
    // If the drain finds the server away, Store returns a count, not an error. With a nonzero
    // retryAfter, Server() below then returns nothing inside the new wait, so the read fails with
    // failure_. If the server refused the waiting frames, the read goes ahead without them.
    if (auto sent = Store({}); !sent) {
        return Unexpected<std::string>(sent.error());
    }
    FrameStore* server = Server();
    if (server == nullptr) {
        return Unexpected<std::string>(failure_);
    }
    return server->Read(query, visit);
}

Expected<std::vector<FrameSource>, std::string> SpooledFrameStore::SourcesOf(
    std::string_view station, std::int64_t receivedMs, std::string_view line) {
    // Nothing waiting is sent first here, so frames still in the spool are not among those whose
    // sources are found.
    FrameStore* server = Server();
    if (server == nullptr) {
        return Unexpected<std::string>(failure_);
    }
    return server->SourcesOf(station, receivedMs, line);
}

Expected<std::uint64_t, std::string> SpooledFrameStore::FrameCount() {
    if (auto sent = Store({}); !sent) {
        return Unexpected<std::string>(sent.error());
    }
    FrameStore* server = Server();
    if (server == nullptr) {
        return Unexpected<std::string>(failure_);
    }
    return server->FrameCount();
}

std::optional<Expected<ChannelSeries, std::string>> SpooledFrameStore::ReadPackedChannel(
    const FrameQuery& query, int channel) {
    using Series = Expected<ChannelSeries, std::string>;
    if (auto sent = Store({}); !sent) {
        return Series(Unexpected<std::string>(sent.error()));
    }
    FrameStore* server = Server();
    if (server == nullptr) {
        return Series(Unexpected<std::string>(failure_));
    }
    return server->ReadPackedChannel(query, channel);
}

// Counts the local spool only, so it answers while the server is away.
Expected<std::uint64_t, std::string> SpooledFrameStore::Waiting() {
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(spool_, "SELECT count(*) FROM waiting_frame", -1, &count, nullptr) !=
        SQLITE_OK) {
        return Unexpected<std::string>(SpoolFailure("read"));
    }
    const bool read = sqlite3_step(count) == SQLITE_ROW;
    const auto waiting = static_cast<std::uint64_t>(sqlite3_column_int64(count, 0));
    sqlite3_finalize(count);
    if (!read) {
        return Unexpected<std::string>(SpoolFailure("read"));
    }
    return waiting;
}

}  // namespace selvano
