// The frames waiting to be shared, kept on disk so that a closed program, a crash or a
// missing network loses none. Each request is a small file in the queue's folder:
//   waiting/KEY        the request (server URL and form body), and KEY.state beside it
//                      with the attempts so far, when the next may be made and why the
//                      last failed;
//   sent/KEY           sent: the server took it;
//   failed/KEY         given up (refused by the server), with KEY.state saying why.
// KEY is made from the server, the station, the reception time and the frame line, so the
// same frame heard at the same time by the same station is queued, and sent, only once.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/expected.h"

namespace selvano {

struct ShareRequest {
    std::string url;
    std::string body;  // the form-encoded fields
    // What makes the request the same as another: station, time and frame line.
    std::string identity;
};

struct QueuedRequest {
    std::string key;
    ShareRequest request;
    int attempts = 0;
    int refusals = 0;
    std::chrono::system_clock::time_point next;  // not before
    std::string lastError;
};

struct QueueCounts {
    std::size_t waiting = 0;
    std::size_t sent = 0;
    std::size_t failed = 0;
};

class ShareQueue {
  public:
    explicit ShareQueue(std::filesystem::path folder);

    // Queues request unless the same request was ever queued: true when it was added.
    Expected<bool, std::string> Add(const ShareRequest& request);

    // The waiting requests due at now, oldest first.
    std::vector<QueuedRequest> Due(std::chrono::system_clock::time_point now) const;

    Expected<void, std::string> MarkSent(const QueuedRequest& entry);
    // Keeps the request waiting until next, with the attempt recorded.
    Expected<void, std::string> MarkRetry(const QueuedRequest& entry);
    Expected<void, std::string> MarkFailed(const QueuedRequest& entry);

    QueueCounts Counts() const;
    // The requests given up, with why.
    std::vector<QueuedRequest> Failed() const;

    const std::filesystem::path& Folder() const { return folder_; }

  private:
    Expected<void, std::string> Prepare() const;
    std::vector<QueuedRequest> Read(const std::filesystem::path& folder) const;
    Expected<void, std::string> WriteState(const std::filesystem::path& folder,
                                           const QueuedRequest& entry) const;
    Expected<void, std::string> MoveTo(const std::filesystem::path& folder,
                                       const QueuedRequest& entry) const;

    std::filesystem::path folder_;
};

// The key of a request: 16 hexadecimal digits of a hash of its server and identity.
std::string RequestKey(const ShareRequest& request);

}  // namespace selvano
