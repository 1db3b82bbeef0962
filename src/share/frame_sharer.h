// Sharing the frames a program receives: each frame handed in is queued on disk for every
// server of the settings, and each round sends what is due. The window and selvano-cli
// share through this one class; it has no thread of its own. Queue and SendRound may be
// called from two threads at once (frames queued by the decoding while a sender sends),
// so that decoding never waits for the network.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>

#include "common/expected.h"
#include "settings/share_settings.h"
#include "share/http_post.h"
#include "share/share_queue.h"
#include "share/sids_form.h"

namespace selvano {

// How sharing stands, in frames.
struct ShareProgress {
    std::size_t shared = 0;     // since the start
    std::size_t waiting = 0;    // in the queue, for the servers of the settings
    std::size_t failed = 0;     // given up, in the queue
    std::size_t tooOld = 0;     // handed in since the start, received before the queue's window
    std::size_t notQueued = 0;  // handed in since the start, but could not be queued
    // Taken by a server since the start, but not marked as sent (queueProblem says why).
    std::size_t unmarked = 0;
    // In the queue for servers the settings no longer name, kept and not sent: by address,
    // without a password.
    std::map<std::string, std::size_t> held;
    std::string sendProblem;   // the last reason a frame was not sent; empty if none yet
    std::string queueProblem;  // the last reason the queue could not be written; empty if none
};

// In words for the operator: the frames held for servers no longer in the settings, and how
// to send or drop them; empty when there are none.
std::string HeldText(const ShareProgress& progress, const std::filesystem::path& queueFolder);

class FrameSharer {
  public:
    // Sends as userAgent ("selvano-cli/1.2") within limits; settings must be ready.
    FrameSharer(ShareSettings settings, std::filesystem::path queueFolder, std::string version,
                std::string userAgent, PostLimits limits = {});

    // Queues frames for every server, made durable together; a frame received before the
    // queue's window is counted, not queued. Fails when a frame could not be queued (the
    // disk), with the reason; such frames are counted.
    Expected<void, std::string> Queue(std::span<const ReceivedFrame> frames);

    // Sends what is due once. When stop turns true the round ends before its next request;
    // when cancel does, also the request in flight ends at once. What was not sent stays due.
    ShareProgress SendRound(const std::atomic<bool>* stop = nullptr,
                            const std::atomic<bool>* cancel = nullptr);

    // How sharing stands after the last round.
    ShareProgress Progress() const;

    // For the operator at the end of a run: how many frames were shared with how many
    // servers, how many wait and where, with the last problem, how many servers refused,
    // how many frames were too old to share or could not be queued, how many wait for a
    // server no longer named, and how many were taken but not marked as sent.
    std::string Summary() const;

    // Whether something went wrong that the operator must mend: a frame could not be
    // queued, or a sent frame could not be marked as sent.
    bool Faulty() const;

    const std::filesystem::path& QueueFolder() const { return queueFolder_; }

  private:
    ShareSettings settings_;
    std::filesystem::path queueFolder_;
    std::string version_;
    std::string userAgent_;
    PostLimits limits_;
    // Frames are added and sent through two queue objects, so that the decoding thread
    // never waits for a request in flight.
    ShareQueue adding_;
    ShareQueue sending_;
    std::set<std::string> servers_;
    std::mutex sendingMutex_;   // one round at a time
    mutable std::mutex mutex_;  // guards progress_
    ShareProgress progress_;
};

}  // namespace selvano
