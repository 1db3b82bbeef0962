// Sharing the frames a program receives: each frame handed in is queued on disk for every
// server of the settings, and each round sends what is due. The window and selvano-cli
// share through this one class; it has no thread of its own. Queue and SendRound may be
// called from two threads at once (frames queued by the decoding while a sender sends),
// so that decoding never waits for the network.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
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
    std::size_t shared = 0;    // since the start
    std::size_t waiting = 0;   // in the queue
    std::size_t failed = 0;    // given up, in the queue
    std::size_t tooOld = 0;    // handed in since the start, received before the queue's window
    std::string sendProblem;   // the last reason a frame was not sent; empty if none yet
    std::string queueProblem;  // the last reason a frame could not be queued; empty if none
};

class FrameSharer {
  public:
    // Sends as userAgent ("selvano-cli/1.2") within limits; settings must be ready.
    FrameSharer(ShareSettings settings, std::filesystem::path queueFolder, std::string version,
                std::string userAgent, PostLimits limits = {});

    // Queues frames for every server; a frame received before the queue's window is counted,
    // not queued. Fails when a frame could not be queued (the disk), with the reason.
    Expected<void, std::string> Queue(std::span<const ReceivedFrame> frames);

    // Sends what is due once. When stop turns true the round ends before its next request;
    // when cancel does, also the request in flight ends at once. What was not sent stays due.
    ShareProgress SendRound(const std::atomic<bool>* stop = nullptr,
                            const std::atomic<bool>* cancel = nullptr);

    // How sharing stands after the last round.
    ShareProgress Progress() const;

    // For the operator at the end of a run: how many frames were shared with how many
    // servers, how many wait and where, with the last problem, how many servers refused
    // and how many frames were too old to share.
    std::string Summary() const;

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
    std::mutex sendingMutex_;   // one round at a time
    mutable std::mutex mutex_;  // guards progress_
    ShareProgress progress_;
};

}  // namespace selvano
