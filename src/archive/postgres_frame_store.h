// The archive on a PostgreSQL server, one for several stations: the tables of the file's
// archive, the same one frame once and all-or-none batches. Batches of writers are taken
// one at a time (a transaction-wide lock), as SQLite's write lock does for the file.
#pragma once

#include <memory>
#include <string>

#include "archive/channel_blocks.h"
#include "archive/frame_store.h"
#include "archive/same_frames.h"

struct pg_conn;

namespace selvano {

class PostgresFrameStore : public FrameStore, private ChannelBlockRows {
  public:
    struct OpenFailure {
        bool serverAway = false;  // the server could not be reached: trying later may work
        std::string message;
    };

    // The archive in the database the libpq connection string names, its tables made
    // when missing; or why not. A database of a newer program or of another program is
    // left as it is. Messages name the database and its host, never the connection
    // string, which may hold a password.
    static Expected<std::unique_ptr<PostgresFrameStore>, OpenFailure> Open(
        const std::string& connection);
    ~PostgresFrameStore() override;
    PostgresFrameStore(const PostgresFrameStore&) = delete;
    PostgresFrameStore& operator=(const PostgresFrameStore&) = delete;

    Expected<StoreCount, std::string> Store(std::span<const ArchivedFrame> frames) override;
    // visit must not call this store: the rows come from the server while it runs.
    Expected<void, std::string> Read(
        const FrameQuery& query, const std::function<void(const StoredFrameView&)>& visit) override;
    Expected<std::vector<FrameSource>, std::string> SourcesOf(std::string_view station,
                                                              std::int64_t receivedMs,
                                                              std::string_view line) override;
    Expected<std::uint64_t, std::string> FrameCount() override;
    std::optional<Expected<ChannelSeries, std::string>> ReadPackedChannel(const FrameQuery& query,
                                                                          int channel) override;

    // The server went out of reach; the next call connects again.
    bool OutOfReach() const override;

  private:
    explicit PostgresFrameStore(pg_conn* connection);
    Expected<void, std::string> Migrate();
    Expected<StoreCount, std::string> StoreInTransaction(std::span<const ArchivedFrame> frames);
    // The archived frames within the spans, in one query.
    Expected<SameFrames, std::string> FramesAround(const std::vector<StationSpan>& spans,
                                                   std::size_t batchFrames);
    // The new frames of a batch, in one COPY.
    Expected<void, std::string> CopyFrames(std::span<const ArchivedFrame> frames,
                                           std::span<const FrameIds> ids,
                                           std::span<const std::size_t> added);
    Expected<void, std::string> AddSources(std::span<const ArchivedFrame> frames,
                                           std::span<const FrameIds> ids,
                                           std::span<const BatchPlan::Copy> copies);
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
    // Packs every station's frames, for a database brought to the version with blocks.
    Expected<void, std::string> RepackAll();
    // Why packed values cannot be read, naming the database.
    std::string Damaged() const;
    // Connects again when the connection was lost; false when the server is still away.
    bool Reconnected();
    // Why the last command failed, naming the database.
    std::string Failure(std::string_view doing) const;

    pg_conn* connection_;
};

}  // namespace selvano
