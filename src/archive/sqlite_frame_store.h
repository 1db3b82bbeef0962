// The archive in one SQLite file. WAL mode, so that readers never wait for a writer; a
// busy timeout and write transactions that take the lock at their start, so that two
// programs (the window and selvano-cli) write to one file at once safely. Commits reach
// the operating system before Store returns: a program killed at any point loses nothing
// committed, and SQLite's journal keeps the file whole.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "archive/channel_blocks.h"
#include "archive/frame_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace selvano {

// Why a call of SQLite failed: its result code, the operating system's error and its text.
struct SqliteFailure {
    int code = 0;
    int systemError = 0;
    std::string message;
};

// A store is used by one thread at a time.
class SqliteFrameStore : public FrameStore, private ChannelBlockRows {
  public:
    // The archive at path, made when missing, its tables brought up to this program's
    // version; or why it cannot be used.
    static Expected<std::unique_ptr<SqliteFrameStore>, std::string> Open(
        const std::filesystem::path& path);
    ~SqliteFrameStore() override;
    SqliteFrameStore(const SqliteFrameStore&) = delete;
    SqliteFrameStore& operator=(const SqliteFrameStore&) = delete;

    Expected<StoreCount, std::string> Store(std::span<const ArchivedFrame> frames) override;
    Expected<void, std::string> Read(
        const FrameQuery& query, const std::function<void(const StoredFrameView&)>& visit) override;
    Expected<std::vector<FrameSource>, std::string> SourcesOf(std::string_view station,
                                                              std::int64_t receivedMs,
                                                              std::string_view line) override;
    Expected<std::uint64_t, std::string> FrameCount() override;
    std::optional<Expected<ChannelSeries, std::string>> ReadPackedChannel(const FrameQuery& query,
                                                                          int channel) override;

  private:
    class Checkpointer;
    class Statement;
    SqliteFrameStore(sqlite3* db, std::string name);
    Expected<void, std::string> Prepare();
    Expected<void, std::string> Migrate();
    Expected<std::int64_t, std::string> StationId(std::string_view callSign, bool own);
    Expected<std::int64_t, std::string> SourceId(const FrameSource& source);
    Expected<StoreCount, std::string> StoreInTransaction(std::span<const ArchivedFrame> frames);
    Expected<std::optional<std::int64_t>, std::string> BlockStartingBy(std::int64_t stationId,
                                                                       std::int64_t atMs) override;
    Expected<std::optional<double>, std::string> OhmsBefore(std::int64_t stationId,
                                                            std::int64_t beforeMs) override;
    Expected<void, std::string> DropBlocksFrom(std::int64_t stationId,
                                               std::int64_t fromMs) override;
    Expected<void, std::string> AddFramesFrom(std::int64_t stationId, std::int64_t fromMs,
                                              ChannelBlockBuilder& builder) override;
    Expected<void, std::string> InsertBlocks(std::int64_t stationId,
                                             std::span<const ChannelBlock> blocks) override;
    // Packs every station's frames, for a file brought to the version with blocks.
    Expected<void, std::string> RepackAll();
    Expected<ChannelSeries, std::string> ReadPackedChannelInTransaction(const FrameQuery& query,
                                                                        int channel);
    // Moves the log's pages into the file on a thread of its own from now on, so that
    // no store waits for it.
    void CheckpointAside(const std::string& path);
    // Steps a statement, remembering why it failed.
    int Step(Statement& statement);
    SqliteFailure FailureNow() const;
    // Keeps why the last call failed; error is the error number it left, for SQLite does
    // not keep it for every failed write (those of a commit or a spilled cache).
    void Remember(int error);
    bool Commit();
    // Why the last call failed, in words that name the file.
    std::string Failure(std::string_view doing);

    sqlite3* db_;
    std::optional<SqliteFailure> remembered_;
    std::string name_;  // the file's path, for messages
    std::unique_ptr<Statement> framesAround_;
    std::unique_ptr<Statement> insertFrame_;
    std::unique_ptr<Statement> addSource_;
    std::unique_ptr<Statement> countSource_;
    std::unique_ptr<Statement> findStation_;
    std::unique_ptr<Statement> insertStation_;
    std::unique_ptr<Statement> findSource_;
    std::unique_ptr<Statement> insertSource_;
    std::unique_ptr<Statement> findBlock_;
    std::unique_ptr<Statement> ohmsBefore_;
    std::unique_ptr<Statement> dropBlocks_;
    std::unique_ptr<Statement> framesFrom_;
    std::unique_ptr<Statement> insertBlock_;
    std::unique_ptr<Checkpointer> checkpointer_;
};

}  // namespace selvano
