/*
 * Keeps an archive of received frames in an SQLite file. Open refuses a path that is not a file,
 * then reads the file's version, tables and integrity before writing anything, migrates or
 * prepares the reusable statements, and starts a checkpointer on a second connection and thread.
 * Store writes a batch in one immediate transaction: it finds or adds station and source ids, lets
 * PlanBatch compare the batch with frames already archived nearby, inserts the new frames, records
 * further sources of known ones, and rebuilds the packed channel blocks from the earliest added
 * time. Read, ReadPackedChannel, SourcesOf and FrameCount prepare their own statements. Each
 * failing step records SQLite's code and the system's error, and Failure turns them into one
 * message naming the file.
 */
#include "archive/sqlite_frame_store.h"

#include <sqlite3.h>
#ifdef __linux__
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "archive/archive_schema.h"
#include "archive/channel_blocks.h"
#include "archive/channel_series.h"
#include "archive/same_frames.h"
#include "archive/sqlite_text.h"

namespace selvano {

namespace {

// Long enough for the other program's longest write (an import of a large export in
// batches), short enough that a program stuck holding the file is reported.
constexpr int kBusyTimeoutMs = 10000;

std::string Quoted(const std::string& name) {
    return "'" + name + "'";
}

// What a failed call of SQLite means for the operator, naming the file.
std::string FailureText(const SqliteFailure& failure, const std::string& name,
                        std::string_view doing) {
    // Extended result codes (switched on in Open) keep the primary code in the low byte, so
    // masking maps e.g. SQLITE_BUSY_SNAPSHOT (517) to SQLITE_BUSY (5) and SQLITE_IOERR_WRITE (778)
    // to SQLITE_IOERR (10) for the checks below.
    const int code = failure.code & 0xff;
    // Zero means no operating system error is known for the failure.
    const int error = failure.systemError;
    const std::string what = std::string(doing) + " the archive " + Quoted(name);
    // Disk full is checked first, so an I/O error whose system error is ENOSPC still gets the
    // plain message rather than the generic one below.
    if (code == SQLITE_FULL || error == ENOSPC || error == EFBIG) {
        return "cannot write the archive " + Quoted(name) +
               ": the disk is full (or the file has reached its size limit)";
    }
    if (code == SQLITE_READONLY || code == SQLITE_PERM || error == EROFS || error == EACCES) {
        return "cannot write the archive " + Quoted(name) + ": the file or its folder is read-only";
    }
    // SQLite reports busy only once the busy timeout has run out, so the message quotes
    // kBusyTimeoutMs in whole seconds, here 10.
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        return "cannot " + what + ": another program has held it for more than " +
               std::to_string(kBusyTimeoutMs / 1000) + " seconds";
    }
    // SQLite's own message, or a quick_check verdict passed in by Open, is kept in parentheses so
    // the detail of the damage reaches the operator.
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
        return "the archive " + Quoted(name) +
               " is damaged or not an archive, and is left as it is: move it aside to start "
               "a new one (" +
               failure.message + ")";
    }
    // Any other code falls through to SQLite's message, followed by the system error's text when
    // one is known.
    std::string text = "cannot " + what + ": " + failure.message;
    if (error != 0) {
        text += " (" + std::error_code(error, std::generic_category()).message() + ")";
    }
    return text;
}

}  // namespace

// A prepared statement, reset after each use.
class SqliteFrameStore::Statement {
  public:
    // Takes ownership of the prepared statement; copying is deleted, so the destructor finalizes
    // it exactly once.
    Statement(sqlite3_stmt* statement) : statement_(statement) {}
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* Get() { return statement_; }
    void Bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    // With SQLITE_STATIC SQLite does not copy the text, so the viewed characters must stay alive
    // until the statement has been stepped and reset.
    void Bind(int index, std::string_view text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_STATIC);
    }
    void BindNull(int index) { sqlite3_bind_null(statement_, index); }
    int Step() { return sqlite3_step(statement_); }
    // Clearing the bindings makes a parameter left unbound on the next use NULL rather than the
    // previous value; insertFrame_ relies on this to store NULL confidence.
    void Reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

  private:
    sqlite3_stmt* statement_;
};

namespace {

// Runs SQL without results.
int Execute(sqlite3* db, const char* sql) {
    // SQLite's error text is not taken here; FailureNow reads it from the connection afterwards.
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// An integer the SQL gives, such as a PRAGMA's.
std::optional<std::int64_t> IntegerOf(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    // A failed prepare, a failed step and a query without a row all give an empty result, so
    // callers treat an empty result as an error.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        return std::nullopt;
    }
    std::optional<std::int64_t> value;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        value = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return value;
}

}  // namespace

// The store owns the handle from here on, even one that sqlite3_open_v2 returned together with a
// failure, and closes it in its destructor; the statements stay empty until Prepare.
SqliteFrameStore::SqliteFrameStore(sqlite3* db, std::string name)
    : db_(db), name_(std::move(name)) {}

// Moves the pages of the write-ahead log into the file on a thread and a connection of
// its own. SQLite would otherwise do it inside the commit that fills the log past its
// limit, and that commit (a live frame) would wait for it, syncing the file included.
class SqliteFrameStore::Checkpointer {
  public:
    // The log's length in pages from which its pages are moved.
    static constexpr int kPages = 1000;

    // Opens a second connection to the same path; on failure the handle that SQLite may still have
    // returned is closed and no thread is started, so Running reports false.
    Checkpointer(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
            return;
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // This connection does the checkpoints, and with NORMAL it syncs the log before moving
        // pages and the file before the log may start over.
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        // The thread starts last, so db_ and the members Run uses are ready before it reads them.
        thread_ = std::thread([this] { Run(); });
    }
    // stop_ is set under the mutex so Run cannot miss it between its check and its wait; join
    // waits for a checkpoint in progress before db_ is closed under it.
    ~Checkpointer() {
        if (thread_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                stop_ = true;
            }
            wake_.notify_one();
            thread_.join();
        }
        sqlite3_close(db_);
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    bool Running() const { return thread_.joinable(); }

    // Called by SQLite after each commit with the log's length.
    static int AfterCommit(void* self, sqlite3* /*db*/, const char* /*name*/, int pages) {
        // Runs on the writer's thread inside its commit, so it only sets a flag and wakes Run;
        // with kPages 1000 a log of 999 pages wakes nothing and one of 1000 does. Several commits
        // during one checkpoint set due_ once and cause one further pass. Any result other than
        // SQLITE_OK would be reported to the committing statement as an error.
        if (pages >= kPages) {
            auto* checkpointer = static_cast<Checkpointer*>(self);
            {
                std::lock_guard lock(checkpointer->mutex_);
                checkpointer->due_ = true;
            }
            checkpointer->wake_.notify_one();
        }
        return SQLITE_OK;
    }

  private:
    void Run() {
#ifdef __linux__
        // On a busy machine the writer, not this thread, gets the processor first.
        setpriority(PRIO_PROCESS, 0, 10);
#endif
        // The mutex is held except during a checkpoint, so AfterCommit never waits for the
        // checkpoint itself.
        std::unique_lock lock(mutex_);
        for (;;) {
            // The predicate covers spurious wakeups and a notify that came before the wait
            // started.
            wake_.wait(lock, [&] { return due_ || stop_; });
            if (stop_) {
                return;
            }
            // due_ is cleared before unlocking, so a commit that fills the log during the
            // checkpoint sets it again and brings another pass.
            due_ = false;
            lock.unlock();
            // PASSIVE takes no lock a writer waits for: it moves what no reader still
            // needs, and the log starts over at a later commit once all of it is moved.
            sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            // The checkpoint's result is not looked at: a pass that moves nothing because of
            // readers is repeated when the next long commit sets due_.
            lock.lock();
        }
    }

    sqlite3* db_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Set by the writer's thread in AfterCommit and cleared by Run, always under mutex_.
    bool due_ = false;
    bool stop_ = false;
};

// Order matters here: the hook is removed and the checkpointer joined and closed first, so this
// connection is the last one and its close moves the log into the file. NORMAL undoes the OFF of
// CheckpointAside, so that final move is synced. sqlite3_db_readonly gives 0 only for a writable
// main database.
SqliteFrameStore::~SqliteFrameStore() {
    // The hook points at the checkpointer: it goes before it does.
    sqlite3_wal_hook(db_, nullptr, nullptr);
    checkpointer_.reset();
    // The last connection to close moves the log into the file: with syncs, as always.
    if (sqlite3_db_readonly(db_, "main") == 0) {
        Execute(db_, "PRAGMA synchronous=NORMAL");
    }
    // Every prepared statement is finalized before the close, because sqlite3_close refuses to
    // close a connection that still has unfinalized statements.
    findBlock_.reset();
    ohmsBefore_.reset();
    dropBlocks_.reset();
    framesFrom_.reset();
    insertBlock_.reset();
    framesAround_.reset();
    insertFrame_.reset();
    addSource_.reset();
    countSource_.reset();
    findStation_.reset();
    insertStation_.reset();
    findSource_.reset();
    insertSource_.reset();
    sqlite3_close(db_);
}

SqliteFailure SqliteFrameStore::FailureNow() const {
    // Codes are extended since Open switched them on; the system errno is that of the connection's
    // last failing call.
    return SqliteFailure{sqlite3_extended_errcode(db_), sqlite3_system_errno(db_),
                         sqlite3_errmsg(db_)};
}

bool SqliteFrameStore::Commit() {
    // errno is cleared so that a value left by an earlier unrelated call is not blamed for this
    // commit.
    errno = 0;
    if (Execute(db_, "COMMIT") == SQLITE_OK) {
        return true;
    }
    Remember(errno);
    return false;
}

void SqliteFrameStore::Remember(int error) {
    // SQLite's own system error is preferred; the errno seen right after the failing call fills in
    // only when SQLite knows none.
    remembered_ = FailureNow();
    if (remembered_->systemError == 0) {
        remembered_->systemError = error;
    }
}

int SqliteFrameStore::Step(Statement& statement) {
    // errno is read straight after the step, before Reset or any other call can change it.
    errno = 0;
    const int step = statement.Step();
    const int error = errno;
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
        // Resetting the statement forgets the operating system's error: it is kept here.
        Remember(error);
    }
    return step;
}

std::string SqliteFrameStore::Failure(std::string_view doing) {
    // A remembered failure wins over the connection's current state, which later calls such as
    // Reset or ROLLBACK may have overwritten; clearing it keeps it from being reported again for a
    // later failure.
    const SqliteFailure failure = remembered_.value_or(FailureNow());
    remembered_.reset();
    return FailureText(failure, name_, doing);
}

Expected<std::unique_ptr<SqliteFrameStore>, std::string> SqliteFrameStore::Open(
    const std::filesystem::path& path) {
    const std::string name = path.string();
    std::error_code error;
    // With an error code a missing path yields a status of not found instead of an exception.
    const auto status = std::filesystem::status(path, error);
    // A folder or device at the path is refused before SQLite could touch it.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return Unexpected<std::string>("the archive " + Quoted(name) + " is not a file");
    }
    // Folders are made only for a file that does not exist yet; a bare file name has no parent and
    // needs none.
    if (!std::filesystem::exists(status) && path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            return Unexpected<std::string>("cannot make the folder of the archive " + Quoted(name) +
                                           ": " + error.message());
        }
    }
    sqlite3* db = nullptr;
    // A store is used by one thread at a time, so SQLite need not lock the connection at
    // every call (about a sixth of the time of reading or writing a million frames).
    const int opened =
        sqlite3_open_v2(name.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The store is made before the result is checked so Failure can read the connection's error
    // and the destructor closes the handle either way.
    std::unique_ptr<SqliteFrameStore> store(new SqliteFrameStore(db, name));
    if (opened != SQLITE_OK) {
        return Unexpected<std::string>(store->Failure("open"));
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // Nothing is written before the version is known: a newer program's file, a damaged
    // file or another program's database is left exactly as it is. The version and the
    // tables are read in one transaction: another program setting up a new file in between
    // would otherwise show tables without a version, like a database of another program.
    if (Execute(db, "BEGIN") != SQLITE_OK) {
        return Unexpected<std::string>(store->Failure("read"));
    }
    // user_version is 0 in a new, empty file and in another program's database; the table count
    // below tells them apart.
    const auto version = IntegerOf(db, "PRAGMA user_version");
    if (!version) {
        return Unexpected<std::string>(store->Failure("read"));
    }
    // A file of a later version than this program knows, say 7 against 5, is refused without any
    // write.
    if (*version > ArchiveSchemaVersion()) {
        return Unexpected<std::string>("the archive " + Quoted(name) +
                                       " was written by a newer version of the program "
                                       "(archive version " +
                                       std::to_string(*version) + "; this one knows up to " +
                                       std::to_string(ArchiveSchemaVersion()) +
                                       "): it is left as it is; use that "
                                       "version, or name another archive file");
    }
    // sqlite_master also lists indexes and views, so any schema object makes the file count as set
    // up.
    const auto tables = IntegerOf(db, "SELECT count(*) FROM sqlite_master");
    if (!tables || Execute(db, "COMMIT") != SQLITE_OK) {
        return Unexpected<std::string>(store->Failure("read"));
    }
    // Version 0 with no tables is a new file, which falls through to Migrate and is set up from
    // its first step.
    if (*version == 0 && *tables > 0) {
        return Unexpected<std::string>("the archive " + Quoted(name) +
                                       " is a database of another program: it is left as it "
                                       "is; name another archive file");
    }
    // A damaged file is found before anything is written to it; SQLite would otherwise
    // find the damage only where a read or a write happens to touch it.
    if (*tables > 0) {
        sqlite3_stmt* check = nullptr;
        std::string verdict = "ok";
        // quick_check(1) reports at most one problem row; a healthy file gives the single row
        // "ok".
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr) != SQLITE_OK) {
            return Unexpected<std::string>(store->Failure("read"));
        }
        const int step = sqlite3_step(check);
        if (step == SQLITE_ROW) {
            verdict = std::string(SqliteText(check, 0));
        }
        // The connection's failure is taken before finalizing, so the report describes the step.
        const SqliteFailure failure = store->FailureNow();
        sqlite3_finalize(check);
        if (step != SQLITE_ROW) {
            return Unexpected<std::string>(FailureText(failure, name, "read"));
        }
        if (verdict != "ok") {
            return Unexpected<std::string>(
                FailureText(SqliteFailure{SQLITE_CORRUPT, 0, verdict}, name, "read"));
        }
    }
    // A read-only file keeps its journal mode, since switching to WAL writes to it, and it gets no
    // checkpointer below.
    if (sqlite3_db_readonly(db, "main") == 0) {
        // WAL lets the other program read while one writes; NORMAL syncs the log at
        // checkpoints only: a commit is safe from a killed program at once, and from a
        // power cut from the next checkpoint on.
        Execute(db, "PRAGMA journal_mode=WAL");
        Execute(db, "PRAGMA synchronous=NORMAL");
    }
    // A file behind the current version is migrated, which prepares the statements itself; a
    // current one is only prepared.
    if (*version < ArchiveSchemaVersion()) {
        if (auto migrated = store->Migrate(); !migrated) {
            return Unexpected<std::string>(migrated.error());
        }
    } else if (auto prepared = store->Prepare(); !prepared) {
        return Unexpected<std::string>(prepared.error());
    }
    if (sqlite3_db_readonly(db, "main") == 0) {
        store->CheckpointAside(name);
    }
    return store;
}

Expected<void, std::string> SqliteFrameStore::Migrate() {
    // BEGIN IMMEDIATE takes the write lock first, so two programs opening an old file cannot both
    // migrate it.
    if (Execute(db_, "BEGIN IMMEDIATE") != SQLITE_OK) {
        return Unexpected<std::string>(Failure("set up"));
    }
    // Another program may have brought the file up to date while this one waited.
    const auto version = IntegerOf(db_, "PRAGMA user_version");
    const auto migrations = ArchiveMigrations();
    bool done = version.has_value();
    // migrations[step] takes the file from version step to step + 1: a file at version 2 with a
    // schema of 4 runs entries 2 and 3. An unreadable version leaves done false and skips the
    // loop.
    for (auto step = version.value_or(0); done && step < ArchiveSchemaVersion(); ++step) {
        done = Execute(db_, std::string(migrations[static_cast<std::size_t>(step)]).c_str()) ==
               SQLITE_OK;
    }
    std::optional<std::string> failure;
    if (!done) {
        failure = Failure("set up");
    } else if (auto prepared = Prepare(); !prepared) {
        failure = prepared.error();
    } else if (*version > 0 && *version < ArchiveVersionWithChannelBlocks()) {
        if (auto packed = RepackAll(); !packed) {
            failure = packed.error();
        }
    }
    // The version is set last in the same transaction, so any failure rolls back every step and
    // leaves the old version, and the next Open tries again.
    const std::string setVersion = "PRAGMA user_version=" + std::to_string(ArchiveSchemaVersion());
    if (!failure && (Execute(db_, setVersion.c_str()) != SQLITE_OK || !Commit())) {
        failure = Failure("set up");
    }
    if (failure) {
        Execute(db_, "ROLLBACK");
        return Unexpected<std::string>(*failure);
    }
    return {};
}

Expected<void, std::string> SqliteFrameStore::Prepare() {
    // PERSISTENT tells SQLite these statements live as long as the store. The && chain stops at
    // the first failure; slots filled before it are freed by the destructor.
    const auto prepare = [&](std::unique_ptr<Statement>& slot, const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
            SQLITE_OK) {
            return false;
        }
        slot = std::make_unique<Statement>(statement);
        return true;
    };
    // Parameters are numbered: ?1 is the station id in the frame and block queries, and ?2 and ?3
    // the times.
    const bool prepared =
        prepare(framesAround_,
                "SELECT received_ms, line, source_id FROM frame WHERE received_ms BETWEEN ?2 "
                "AND ?3 AND station_id = ?1") &&
        prepare(insertFrame_,
                "INSERT INTO frame (received_ms, station_id, line, source_id, confidence_milli) "
                "VALUES (?1, ?2, ?3, ?4, ?5)") &&
        prepare(addSource_,
                "INSERT OR IGNORE INTO frame_source (received_ms, station_id, line, source_id) "
                "VALUES (?1, ?2, ?3, ?4)") &&
        prepare(countSource_,
                "UPDATE frame SET more_sources = more_sources + 1 WHERE received_ms = ?1 AND "
                "station_id = ?2 AND line = ?3") &&
        prepare(findStation_, "SELECT id FROM station WHERE call_sign = ?1 AND own = ?2") &&
        prepare(insertStation_, "INSERT INTO station (call_sign, own) VALUES (?1, ?2)") &&
        prepare(findSource_, "SELECT id FROM source WHERE kind = ?1 AND name = ?2") &&
        prepare(insertSource_, "INSERT INTO source (kind, name) VALUES (?1, ?2)") &&
        prepare(findBlock_,
                "SELECT first_ms FROM channel_block WHERE station_id = ?1 AND first_ms <= ?2 "
                "ORDER BY first_ms DESC LIMIT 1") &&
        prepare(ohmsBefore_,
                "SELECT ohms_after FROM channel_block WHERE station_id = ?1 AND first_ms < ?2 "
                "ORDER BY first_ms DESC LIMIT 1") &&
        prepare(dropBlocks_,
                "DELETE FROM channel_block WHERE station_id = ?1 AND first_ms >= ?2") &&
        prepare(framesFrom_,
                "SELECT received_ms, line, confidence_milli FROM frame WHERE received_ms >= ?2 "
                "AND station_id = ?1 "
                "ORDER BY received_ms, station_id, line") &&
        prepare(insertBlock_,
                "INSERT INTO channel_block (station_id, first_ms, last_ms, frames, ohms_after, "
                "times, channel_0, channel_1, channel_2, channel_3, channel_4, channel_5, "
                "channel_6, channel_7, channel_8) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
    if (!prepared) {
        return Unexpected<std::string>(Failure("read"));
    }
    return {};
}

// Finds or adds a station; own is stored as 0 or 1, so the same call sign heard as own and as not
// own gives two rows. The column is read before Reset, and without a row its value is not used.
Expected<std::int64_t, std::string> SqliteFrameStore::StationId(std::string_view callSign,
                                                                bool own) {
    findStation_->Bind(1, callSign);
    findStation_->Bind(2, std::int64_t{own});
    const int found = Step(*findStation_);
    const std::int64_t id = sqlite3_column_int64(findStation_->Get(), 0);
    findStation_->Reset();
    if (found == SQLITE_ROW) {
        // A new station's id is the rowid SQLite just assigned on this connection.
        return id;
    }
    insertStation_->Bind(1, callSign);
    insertStation_->Bind(2, std::int64_t{own});
    const int inserted = Step(*insertStation_);
    insertStation_->Reset();
    if (inserted != SQLITE_DONE) {
        return Unexpected<std::string>(Failure("write"));
    }
    return sqlite3_last_insert_rowid(db_);
}

Expected<std::int64_t, std::string> SqliteFrameStore::SourceId(const FrameSource& source) {
    // Sources are keyed by the kind's name from SourceKindName together with their name.
    const std::string_view kind = SourceKindName(source.kind);
    findSource_->Bind(1, kind);
    findSource_->Bind(2, source.name);
    const int found = Step(*findSource_);
    const std::int64_t id = sqlite3_column_int64(findSource_->Get(), 0);
    findSource_->Reset();
    if (found == SQLITE_ROW) {
        return id;
    }
    insertSource_->Bind(1, kind);
    insertSource_->Bind(2, source.name);
    const int inserted = Step(*insertSource_);
    insertSource_->Reset();
    if (inserted != SQLITE_DONE) {
        return Unexpected<std::string>(Failure("write"));
    }
    return sqlite3_last_insert_rowid(db_);
}

Expected<StoreCount, std::string> SqliteFrameStore::Store(std::span<const ArchivedFrame> frames) {
    // An empty batch returns zero counts without starting a transaction.
    if (frames.empty()) {
        return StoreCount{};
    }
    // The write lock is taken at once: a transaction that only later finds it needs to
    // write could not wait for the other program's.
    if (Execute(db_, "BEGIN IMMEDIATE") != SQLITE_OK) {
        return Unexpected<std::string>(Failure("write"));
    }
    auto stored = StoreInTransaction(frames);
    if (stored && Commit()) {
        return stored;
    }
    // When the batch succeeded only the commit failed, and Commit left its failure in remembered_;
    // otherwise the batch's message is already complete. ROLLBACK then undoes ids, frames and
    // blocks together.
    const std::string failure = stored ? Failure("write") : stored.error();
    Execute(db_, "ROLLBACK");
    return Unexpected<std::string>(failure);
}

Expected<StoreCount, std::string> SqliteFrameStore::StoreInTransaction(
    std::span<const ArchivedFrame> frames) {
    // Ids are found or added inside this transaction, so new stations and sources are rolled back
    // with the frames on failure.
    const auto ids = IdsOfBatch(
        frames,
        [&](const ArchivedFrame& frame) { return StationId(frame.station, frame.ownStation); },
        [&](const FrameSource& source) { return SourceId(source); });
    if (!ids) {
        return Unexpected<std::string>(ids.error());
    }
    const std::vector<FrameAt> at = FramesAt(frames, *ids);
    SameFrames known(frames.size());
    // For each station's time span around the batch, the frames already archived are loaded into
    // known, so PlanBatch can tell new frames from repeats.
    for (const StationSpan& span : SpansAround(at)) {
        framesAround_->Bind(1, span.stationId);
        framesAround_->Bind(2, span.fromMs);
        framesAround_->Bind(3, span.toMs);
        sqlite3_stmt* statement = framesAround_->Get();
        int step = SQLITE_ROW;
        while ((step = Step(*framesAround_)) == SQLITE_ROW) {
            known.AddArchived(
                span.stationId, SqliteText(statement, 1),
                KnownFrame{sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 2)});
        }
        framesAround_->Reset();
        if (step != SQLITE_DONE) {
            return Unexpected<std::string>(Failure("read"));
        }
    }
    // PlanBatch decides which frames are added and which only bring another source of an archived
    // frame.
    const BatchPlan plan = PlanBatch(frames, *ids, known);
    for (const std::size_t i : plan.added) {
        const ArchivedFrame& frame = frames[i];
        const std::int64_t ms = at[i].receivedMs;
        insertFrame_->Bind(1, ms);
        insertFrame_->Bind(2, at[i].stationId);
        insertFrame_->Bind(3, frame.line);
        insertFrame_->Bind(4, (*ids)[i].sourceId);
        // Confidence is clamped to 0..1 and stored in thousandths: 0.8734 becomes 873 and 1.2
        // becomes 1000. Without a value ?5 stays NULL because Reset cleared the bindings.
        if (frame.lowestConfidence) {
            insertFrame_->Bind(5, static_cast<std::int64_t>(std::lround(
                                      std::clamp(*frame.lowestConfidence, 0.0F, 1.0F) * 1000)));
        }
        const int inserted = Step(*insertFrame_);
        insertFrame_->Reset();
        if (inserted != SQLITE_DONE) {
            return Unexpected<std::string>(Failure("write"));
        }
    }
    // A repeat of an archived frame from another source adds a frame_source row and raises
    // more_sources; Read reports more_sources + 1 sources, so a count of 2 means three sources.
    for (const BatchPlan::Copy& copy : plan.moreSources) {
        addSource_->Bind(1, copy.archivedMs);
        addSource_->Bind(2, at[copy.frame].stationId);
        addSource_->Bind(3, frames[copy.frame].line);
        addSource_->Bind(4, (*ids)[copy.frame].sourceId);
        const int added = Step(*addSource_);
        addSource_->Reset();
        if (added != SQLITE_DONE) {
            return Unexpected<std::string>(Failure("write"));
        }
        // INSERT OR IGNORE changes nothing when that row already exists, and then the counter must
        // not rise twice for the same source.
        if (sqlite3_changes(db_) == 0) {
            continue;  // that source brought it before
        }
        countSource_->Bind(1, copy.archivedMs);
        countSource_->Bind(2, at[copy.frame].stationId);
        countSource_->Bind(3, frames[copy.frame].line);
        const int counted = Step(*countSource_);
        countSource_->Reset();
        if (counted != SQLITE_DONE) {
            return Unexpected<std::string>(Failure("write"));
        }
    }
    // Blocks are rebuilt from the earliest added time onwards in the same transaction, so frames
    // and packed blocks commit or roll back together.
    if (auto packed = RepackStations(*this, plan.earliestAddedMs); !packed) {
        return Unexpected<std::string>(packed.error());
    }
    return plan.Count();
}

// Gives the start of the latest block that starts at or before atMs: with blocks starting at 1000
// and 5000, atMs 4000 gives 1000. No block gives an empty optional, a failed step an error.
Expected<std::optional<std::int64_t>, std::string> SqliteFrameStore::BlockStartingBy(
    std::int64_t stationId, std::int64_t atMs) {
    findBlock_->Bind(1, stationId);
    findBlock_->Bind(2, atMs);
    const int found = Step(*findBlock_);
    const std::int64_t start = sqlite3_column_int64(findBlock_->Get(), 0);
    findBlock_->Reset();
    if (found == SQLITE_ROW) {
        return std::optional<std::int64_t>(start);
    }
    if (found != SQLITE_DONE) {
        return Unexpected<std::string>(Failure("read"));
    }
    return std::optional<std::int64_t>();
}

// Uses a strict comparison: with blocks starting at 1000 and 5000, beforeMs 5000 gives the
// ohms_after of the block at 1000.
Expected<std::optional<double>, std::string> SqliteFrameStore::OhmsBefore(std::int64_t stationId,
                                                                          std::int64_t beforeMs) {
    ohmsBefore_->Bind(1, stationId);
    ohmsBefore_->Bind(2, beforeMs);
    const int found = Step(*ohmsBefore_);
    const double ohms = sqlite3_column_double(ohmsBefore_->Get(), 0);
    ohmsBefore_->Reset();
    if (found == SQLITE_ROW) {
        return std::optional<double>(ohms);
    }
    if (found != SQLITE_DONE) {
        return Unexpected<std::string>(Failure("read"));
    }
    return std::optional<double>();
}

// Deletes only blocks starting at or after fromMs; a block starting earlier stays even when it
// reaches past fromMs.
Expected<void, std::string> SqliteFrameStore::DropBlocksFrom(std::int64_t stationId,
                                                             std::int64_t fromMs) {
    dropBlocks_->Bind(1, stationId);
    dropBlocks_->Bind(2, fromMs);
    const int dropped = Step(*dropBlocks_);
    dropBlocks_->Reset();
    if (dropped != SQLITE_DONE) {
        return Unexpected<std::string>(Failure("write"));
    }
    return {};
}

// Frames reach the builder in received_ms order as framesFrom_ sorts them; a NULL confidence is
// passed on as an empty optional.
Expected<void, std::string> SqliteFrameStore::AddFramesFrom(std::int64_t stationId,
                                                            std::int64_t fromMs,
                                                            ChannelBlockBuilder& builder) {
    framesFrom_->Bind(1, stationId);
    framesFrom_->Bind(2, fromMs);
    int step = SQLITE_ROW;
    while ((step = Step(*framesFrom_)) == SQLITE_ROW) {
        sqlite3_stmt* frame = framesFrom_->Get();
        std::optional<float> confidence;
        if (sqlite3_column_type(frame, 2) != SQLITE_NULL) {
            confidence = ConfidenceOfMilli(sqlite3_column_int64(frame, 2));
        }
        builder.Add(sqlite3_column_int64(frame, 0), SqliteText(frame, 1), confidence);
    }
    framesFrom_->Reset();
    if (step != SQLITE_DONE) {
        return Unexpected<std::string>(Failure("read"));
    }
    return {};
}

Expected<void, std::string> SqliteFrameStore::InsertBlocks(std::int64_t stationId,
                                                           std::span<const ChannelBlock> blocks) {
    // Blobs are bound without copying, so the block's strings must stay alive until its row is
    // stepped and reset.
    const auto blob = [&](int index, const std::string& bytes) {
        sqlite3_bind_blob(insertBlock_->Get(), index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_STATIC);
    };
    for (const ChannelBlock& block : blocks) {
        insertBlock_->Bind(1, stationId);
        insertBlock_->Bind(2, block.firstMs);
        insertBlock_->Bind(3, block.lastMs);
        insertBlock_->Bind(4, std::int64_t{block.frames});
        sqlite3_bind_double(insertBlock_->Get(), 5, block.ohmsAfter);
        blob(6, block.times);
        // channels[0] is bound to ?7 (channel_0) and channels[8] to ?15 (channel_8); parameters
        // not bound for a block stay NULL after the previous Reset.
        for (std::size_t slot = 0; slot < block.channels.size(); ++slot) {
            blob(7 + static_cast<int>(slot), block.channels[slot]);
        }
        const int inserted = Step(*insertBlock_);
        insertBlock_->Reset();
        if (inserted != SQLITE_DONE) {
            return Unexpected<std::string>(Failure("write"));
        }
    }
    return {};
}

// Station ids are all read and the query finished before any repacking, so no read of the station
// table is open while blocks are written.
Expected<void, std::string> SqliteFrameStore::RepackAll() {
    std::vector<std::int64_t> stations;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT id FROM station", -1, &statement, nullptr) != SQLITE_OK) {
        return Unexpected<std::string>(Failure("read"));
    }
    Statement ids(statement);
    int step = SQLITE_ROW;
    while ((step = Step(ids)) == SQLITE_ROW) {
        stations.push_back(sqlite3_column_int64(statement, 0));
    }
    if (step != SQLITE_DONE) {
        return Unexpected<std::string>(Failure("read"));
    }
    for (const std::int64_t station : stations) {
        // The lowest time rebuilds each station's blocks from its first frame.
        if (auto packed = RepackStation(*this, station, std::numeric_limits<std::int64_t>::min());
            !packed) {
            return packed;
        }
    }
    return {};
}

void SqliteFrameStore::CheckpointAside(const std::string& path) {
    // If the checkpointer's connection or thread could not start, the store keeps SQLite's
    // checkpoints inside its own commits.
    auto checkpointer = std::make_unique<Checkpointer>(path);
    if (!checkpointer->Running()) {
        return;  // SQLite's own checkpoints in the commits go on
    }
    checkpointer_ = std::move(checkpointer);
    // The hook is set only after ownership moves to checkpointer_, so it points at the object the
    // destructor removes it before.
    sqlite3_wal_hook(db_, &Checkpointer::AfterCommit, checkpointer_.get());
    // The checkpointer's connection syncs the log before it moves pages into the file and
    // the file before the log may start over, so the file never holds what the disk may
    // not. This connection then need not sync at all: with NORMAL it would sync the log's
    // header each time the log starts over (at its first commit and after each checkpoint),
    // which would cost a live frame several milliseconds. A commit stays safe from a killed
    // program at once and from a power cut from the next checkpoint on, as with NORMAL.
    Execute(db_, "PRAGMA synchronous=OFF");
}

std::optional<Expected<ChannelSeries, std::string>> SqliteFrameStore::ReadPackedChannel(
    const FrameQuery& query, int channel) {
    using Result = Expected<ChannelSeries, std::string>;
    // A channel outside 0..kChannelCount-1 gives an empty series, not an error; this range check
    // also keeps the column name built below valid.
    if (channel < 0 || channel >= kChannelCount) {
        return Result(ChannelSeries{});
    }
    // One snapshot for all stations' blocks, whatever another program commits meanwhile.
    if (Execute(db_, "BEGIN") != SQLITE_OK) {
        return Result(Unexpected<std::string>(Failure("read")));
    }
    auto series = ReadPackedChannelInTransaction(query, channel);
    // COMMIT only ends the read snapshot, so its result is not looked at and the series, or its
    // error, is returned either way.
    Execute(db_, "COMMIT");
    return series;
}

Expected<ChannelSeries, std::string> SqliteFrameStore::ReadPackedChannelInTransaction(
    const FrameQuery& query, int channel) {
    std::vector<std::pair<std::int64_t, SeriesStation>> stations;
    sqlite3_stmt* statement = nullptr;
    // Stations come in id order; with a call sign both its own and not-own stations are read.
    const char* stationSql =
        query.station ? "SELECT id, call_sign, own FROM station WHERE call_sign = ?1 ORDER BY id"
                      : "SELECT id, call_sign, own FROM station ORDER BY id";
    if (sqlite3_prepare_v2(db_, stationSql, -1, &statement, nullptr) != SQLITE_OK) {
        return Unexpected<std::string>(Failure("read"));
    }
    {
        // The inner scope finalizes this statement before statement is reused for the block query.
        Statement ids(statement);
        if (query.station) {
            ids.Bind(1, *query.station);
        }
        int step = SQLITE_ROW;
        while ((step = Step(ids)) == SQLITE_ROW) {
            stations.emplace_back(sqlite3_column_int64(statement, 0),
                                  SeriesStation{std::string(SqliteText(statement, 1)),
                                                sqlite3_column_int(statement, 2) != 0});
        }
        if (step != SQLITE_DONE) {
            return Unexpected<std::string>(Failure("read"));
        }
    }
    // Selects every block that overlaps the queried range: since 100 and until 200 take a block of
    // 50..120 but not one of 210..300.
    const std::string sql = "SELECT first_ms, times, channel_" + std::to_string(channel) +
                            " FROM channel_block WHERE station_id = ?1 AND last_ms >= ?2 AND "
                            "first_ms <= ?3 ORDER BY first_ms";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        return Unexpected<std::string>(Failure("read"));
    }
    Statement blocks(statement);
    // A missing bound becomes the extreme int64, so the range then has no limit on that side;
    // AppendChannelPoints drops the points outside it.
    const std::int64_t since = query.since ? query.since->time_since_epoch().count()
                                           : std::numeric_limits<std::int64_t>::min();
    const std::int64_t until = query.until ? query.until->time_since_epoch().count()
                                           : std::numeric_limits<std::int64_t>::max();
    const auto bytes = [&](int column) {
        return std::string_view(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    };
    std::vector<ChannelSeries> parts;
    for (const auto& [station, heardBy] : stations) {
        ChannelSeries part;
        blocks.Bind(1, station);
        blocks.Bind(2, since);
        blocks.Bind(3, until);
        int step = SQLITE_ROW;
        while ((step = Step(blocks)) == SQLITE_ROW) {
            if (!AppendChannelPoints(sqlite3_column_int64(statement, 0), bytes(1), bytes(2), since,
                                     until, part)) {
                blocks.Reset();
                return Unexpected<std::string>(FailureText(
                    SqliteFailure{SQLITE_CORRUPT, 0, "a block of channel values is damaged"}, name_,
                    "read"));
            }
        }
        blocks.Reset();
        if (step != SQLITE_DONE) {
            return Unexpected<std::string>(Failure("read"));
        }
        part.stations.push_back(heardBy);
        // A part holds one station, so each of its points is marked with station index 0 before
        // the parts are merged.
        part.stationOf.assign(part.receivedMs.size(), 0);
        parts.push_back(std::move(part));
    }
    return MergedChannelSeries(std::move(parts));
}

Expected<void, std::string> SqliteFrameStore::Read(
    const FrameQuery& query, const std::function<void(const StoredFrameView&)>& visit) {
    struct Station {
        std::string callSign;
        bool own;
    };
    // All stations are loaded once into a map so each frame's call sign comes from memory rather
    // than a join.
    std::map<std::int64_t, Station> stations;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT id, call_sign, own FROM station", -1, &statement,
                           nullptr) != SQLITE_OK) {
        return Unexpected<std::string>(Failure("read"));
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        stations[sqlite3_column_int64(statement, 0)] =
            Station{std::string(SqliteText(statement, 1)), sqlite3_column_int(statement, 2) != 0};
    }
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE) {
        return Unexpected<std::string>(Failure("read"));
    }
    std::string sql =
        "SELECT received_ms, station_id, line, confidence_milli, more_sources FROM frame "
        "WHERE received_ms BETWEEN ?1 AND ?2";
    if (query.station) {
        sql += " AND station_id IN (SELECT id FROM station WHERE call_sign = ?3)";
    }
    sql += " ORDER BY received_ms";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        return Unexpected<std::string>(Failure("read"));
    }
    Statement frames(statement);
    // Missing time bounds become the int64 extremes, so BETWEEN then matches every frame on that
    // side.
    frames.Bind(1, query.since ? query.since->time_since_epoch().count()
                               : std::numeric_limits<std::int64_t>::min());
    frames.Bind(2, query.until ? query.until->time_since_epoch().count()
                               : std::numeric_limits<std::int64_t>::max());
    if (query.station) {
        frames.Bind(3, *query.station);
    }
    // A frame whose station id is not in the map is reported with an empty call sign and as not
    // own.
    const Station unknown{"", false};
    std::int64_t lastStationId = -1;
    const Station* station = &unknown;
    while ((step = Step(frames)) == SQLITE_ROW) {
        const std::int64_t stationId = sqlite3_column_int64(statement, 1);
        // Frames come sorted by time, so a run of frames from one station looks the station up
        // only once.
        if (stationId != lastStationId) {
            const auto found = stations.find(stationId);
            station = found == stations.end() ? &unknown : &found->second;
            lastStationId = stationId;
        }
        std::optional<float> confidence;
        if (sqlite3_column_type(statement, 3) != SQLITE_NULL) {
            confidence = ConfidenceOfMilli(sqlite3_column_int64(statement, 3));
        }
        visit(StoredFrameView{sqlite3_column_int64(statement, 0), SqliteText(statement, 2),
                              station->callSign, station->own, confidence,
                              static_cast<std::uint32_t>(sqlite3_column_int(statement, 4)) + 1});
    }
    if (step != SQLITE_DONE) {
        return Unexpected<std::string>(Failure("read"));
    }
    return {};
}

Expected<std::vector<FrameSource>, std::string> SqliteFrameStore::SourcesOf(
    std::string_view station, std::int64_t receivedMs, std::string_view line) {
    sqlite3_stmt* statement = nullptr;
    // The first part gives the source stored with the frame, the second those recorded later in
    // frame_source; UNION ALL keeps both without sorting or removing duplicates.
    const char* sql =
        "SELECT s.kind, s.name FROM frame f JOIN station t ON t.id = f.station_id "
        "JOIN source s ON s.id = f.source_id "
        "WHERE f.received_ms = ?1 AND t.call_sign = ?2 AND f.line = ?3 "
        "UNION ALL SELECT s.kind, s.name FROM frame_source f JOIN station t ON t.id = "
        "f.station_id JOIN source s ON s.id = f.source_id "
        "WHERE f.received_ms = ?1 AND t.call_sign = ?2 AND f.line = ?3";
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
        return Unexpected<std::string>(Failure("read"));
    }
    Statement sources(statement);
    sources.Bind(1, receivedMs);
    sources.Bind(2, station);
    sources.Bind(3, line);
    std::vector<FrameSource> found;
    int step = SQLITE_ROW;
    while ((step = Step(sources)) == SQLITE_ROW) {
        // A source whose kind name SourceKindNamed does not recognize is left out of the result.
        if (const auto kind = SourceKindNamed(SqliteText(statement, 0))) {
            found.push_back(FrameSource{*kind, std::string(SqliteText(statement, 1))});
        }
    }
    if (step != SQLITE_DONE) {
        return Unexpected<std::string>(Failure("read"));
    }
    return found;
}

Expected<std::uint64_t, std::string> SqliteFrameStore::FrameCount() {
    const auto count = IntegerOf(db_, "SELECT count(*) FROM frame");
    if (!count) {
        return Unexpected<std::string>(Failure("read"));
    }
    // count(*) is never negative, so the cast keeps the value.
    return static_cast<std::uint64_t>(*count);
}

}  // namespace selvano
