// The frames waiting to be shared, kept on disk so that a closed program, a crash or a
// missing network loses none. Each request is a small file in the queue's folder:
//   waiting/KEY        the request (server URL, form body, identity and reception time),
//                      and KEY.state beside it with the attempts so far, when the next may
//                      be made and why the last failed;
//   sent/KEY           sent: the server took it (kept kSentKept after its reception);
//   failed/KEY         given up (refused by the server), with KEY.state saying why;
//   damaged/KEY.N      what stood in waiting/ and cannot be a request (a file cut short,
//                      a folder), moved aside with KEY.N.why saying why.
// KEY is made from the server, the station, the reception time and the frame line, so the
// same frame heard at the same time by the same station is queued, and sent, only once.
//
// The sent markers are what keeps a frame from going to a server twice, also when a log is
// opened again in a later run; they are kept for a window of days, not for ever, so that
// sent/ stays small over months of passes. A frame received before that window is not
// queued at all: its marker may be gone, and it would be sent again.
//
// Several programs may use one queue at once (the window, a cron job, a manual run): a
// sender claims a request (queue_files.h) before it sends it, and a claim ends with the
// program that held it, however it ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "common/expected.h"
#include "records/reception_time.h"
#include "share/queue_files.h"

namespace selvano {

// Frames received longer ago than this are not queued. A station opens a log or a
// recording again within days of its pass (to look again, or to share what an outage held
// back); a month covers that many times over, while sent/ holds no more than a month of
// frames: a few thousand small files for a station that hears every pass.
inline constexpr std::chrono::days kShareWindow{30};
// Sent markers outlive the window by a day, so that a frame added while another thread
// prunes, or after the clock was set back by less than a day, still finds its marker.
inline constexpr std::chrono::days kSentKept = kShareWindow + std::chrono::days{1};
// Pruning lists and reads the whole of sent/: done at most this often per queue.
inline constexpr std::chrono::hours kPruneEvery{24};

struct ShareRequest {
    std::string url;
    std::string body;  // the form-encoded fields
    // What makes the request the same as another: station, time and frame line.
    std::string identity;
    ReceptionTime received;  // when the frame was heard
};

struct QueuedRequest {
    std::string key;
    ShareRequest request;
    int attempts = 0;
    int refusals = 0;
    std::chrono::system_clock::time_point next;  // not before
    std::string lastError;
};

enum class AddOutcome {
    Queued,
    Known,   // queued before: waiting, sent or given up
    TooOld,  // received before kShareWindow
};

struct QueueCounts {
    std::size_t waiting = 0;
    std::size_t sent = 0;
    std::size_t failed = 0;
};

class ShareQueue {
  public:
    explicit ShareQueue(std::filesystem::path folder);

    // Queues request unless the same request was queued before or it was received more
    // than kShareWindow before now.
    Expected<AddOutcome, std::string> Add(const ShareRequest& request,
                                          std::chrono::system_clock::time_point now);
    // The same for many requests, made durable together: one flush of the disk for all.
    std::vector<Expected<AddOutcome, std::string>> AddAll(
        std::span<const ShareRequest> requests, std::chrono::system_clock::time_point now);

    // Tidies what a program killed half-way left in waiting/: temporary files nobody
    // writes any more are removed, and what cannot be a request is moved aside (Damaged).
    void Recover();

    // The waiting requests due at now, oldest first. A next time further ahead than the
    // longest pause can only come from a clock set back, and is due at once.
    std::vector<QueuedRequest> Due(std::chrono::system_clock::time_point now);

    // How many requests waited for each server at the last Due, due or not.
    const std::map<std::string, std::size_t>& WaitingByServer() const { return byServer_; }

    // Claims entry for sending. Nothing when another program holds it, has sent or given
    // it up meanwhile, or put it off (entry's attempts and next time are read again).
    std::optional<FileClaim> Claim(QueuedRequest& entry, std::chrono::system_clock::time_point now);

    // Records that the server took entry. When that cannot be written, entry is never
    // offered again by this queue object, and the reason is returned.
    Expected<void, std::string> MarkSent(const QueuedRequest& entry);
    // Keeps the request waiting until next, with the attempt recorded.
    Expected<void, std::string> MarkRetry(const QueuedRequest& entry);
    Expected<void, std::string> MarkFailed(const QueuedRequest& entry);

    // Forgets the frames sent that were received more than kSentKept before now. Only the
    // first call, and then one a kPruneEvery, looks at sent/; the others return at once.
    // Waiting and given-up frames are never forgotten.
    Expected<void, std::string> PruneSent(std::chrono::system_clock::time_point now);

    // Waiting and given-up frames are counted on disk; sent ones are counted once, then
    // kept up with what this queue sends and prunes.
    QueueCounts Counts();
    // The requests given up, with why.
    std::vector<QueuedRequest> Failed() const;

    // What was moved aside since the last call, each with why, for the operator.
    std::vector<std::string> TakeDamaged();

    const std::filesystem::path& Folder() const { return folder_; }

  private:
    Expected<void, std::string> Prepare() const;
    struct Listing {
        std::vector<QueuedRequest> entries;
        std::vector<std::pair<std::filesystem::path, std::string>> damaged;  // with why
    };
    Listing Read(const std::filesystem::path& folder) const;
    void MoveAside(const std::filesystem::path& item, const std::string& why);
    Expected<void, std::string> WriteState(const std::filesystem::path& folder,
                                           const QueuedRequest& entry) const;
    Expected<void, std::string> MoveTo(const std::filesystem::path& folder,
                                       const QueuedRequest& entry) const;

    std::filesystem::path folder_;
    std::optional<std::size_t> sent_;  // what sent/ holds, once counted
    std::optional<std::chrono::system_clock::time_point> pruned_;
    std::set<std::string> unmarked_;  // sent, but the mark could not be written
    std::vector<std::string> damaged_;
    std::map<std::string, std::size_t> byServer_;
};

// The key of a request: 16 hexadecimal digits of a hash of its server and identity.
std::string RequestKey(const ShareRequest& request);

// The queue in the user's data folder (settings/user_folders.h), where the window and
// selvano-cli both find it.
std::filesystem::path ShareQueueFolder(const std::filesystem::path& dataFolder);

}  // namespace selvano
