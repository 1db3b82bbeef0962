// An archive on a server, with a spool on this machine: while the server cannot be
// reached (or cannot be opened), a batch waits in a small SQLite file and is sent, oldest
// first, before the next frames once the server answers again. A batch leaves the spool
// only after the server has committed it; a program killed between the two sends it once
// more, and the server's one frame once takes it as frames it already holds, so nothing is
// lost and nothing stored twice. Several programs may share one spool for the same reason.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "archive/frame_store.h"

struct sqlite3;

namespace selvano {

class SpooledFrameStore : public FrameStore {
  public:
    // Opens the server's store, or says why it cannot.
    using Connect = std::function<Expected<std::unique_ptr<FrameStore>, std::string>()>;

    // The spool at spoolFile (made with its folder when missing) before the store that
    // connect opens. After the server failed, it is not asked again before retryAfter:
    // frames meanwhile go to the spool at once.
    static Expected<std::unique_ptr<SpooledFrameStore>, std::string> Open(
        const std::filesystem::path& spoolFile, Connect connect,
        std::chrono::milliseconds retryAfter = std::chrono::seconds(30));
    ~SpooledFrameStore() override;
    SpooledFrameStore(const SpooledFrameStore&) = delete;
    SpooledFrameStore& operator=(const SpooledFrameStore&) = delete;

    // The frames reach the server, or wait in the spool while it is out of reach
    // (StoreCount::waiting, with why); an error when the server refuses them (nothing of
    // the batch is stored) or the spool cannot keep them either.
    Expected<StoreCount, std::string> Store(std::span<const ArchivedFrame> frames) override;
    // These read the server, after sending what waits.
    Expected<void, std::string> Read(
        const FrameQuery& query, const std::function<void(const StoredFrameView&)>& visit) override;
    Expected<std::vector<FrameSource>, std::string> SourcesOf(std::string_view station,
                                                              std::int64_t receivedMs,
                                                              std::string_view line) override;
    Expected<std::uint64_t, std::string> FrameCount() override;
    std::optional<Expected<ChannelSeries, std::string>> ReadPackedChannel(const FrameQuery& query,
                                                                          int channel) override;

    // How many frames wait in the spool.
    Expected<std::uint64_t, std::string> Waiting();

  private:
    SpooledFrameStore(sqlite3* spool, std::string name, Connect connect,
                      std::chrono::milliseconds retryAfter);
    // The server's store, connected when needed and not given up on for now; nothing,
    // with why in failure_, otherwise.
    FrameStore* Server();
    void ServerFailed(std::string why);
    // Sends what waits, oldest first, batch by batch.
    Expected<StoreCount, std::string> SendWaiting();
    Expected<void, std::string> Keep(std::span<const ArchivedFrame> frames);
    std::string SpoolFailure(std::string_view doing) const;

    sqlite3* spool_;
    std::string name_;  // the spool's path, for messages
    Connect connect_;
    std::chrono::milliseconds retryAfter_;
    std::unique_ptr<FrameStore> server_;
    std::string failure_;  // why the server failed last
    std::chrono::steady_clock::time_point nextTry_{};
};

}  // namespace selvano
