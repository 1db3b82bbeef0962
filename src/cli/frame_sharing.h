// selvano-cli --share: every frame decoded with its reception time is queued for the
// servers of the user's settings, and the queue is sent in the background, so that
// decoding never waits for the network.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/expected.h"
#include "records/frame_writer.h"
#include "settings/share_settings.h"
#include "share/frame_sharer.h"

namespace selvano::cli {

// Where the command line finds its sharing settings and its queue.
struct SharingPlaces {
    std::string settingsFile;  // the user's conf.ini
    std::filesystem::path queueFolder;
};

// The user's places, or why there are none (no home folder).
Expected<SharingPlaces, std::string> UserSharingPlaces();

// The settings of the file, or why sharing cannot start with them.
Expected<ShareSettings, std::string> SharingSettingsFrom(const std::string& settingsFile);

class FrameSharing {
  public:
    FrameSharing(ShareSettings settings, const std::filesystem::path& queueFolder,
                 const std::string& version);
    ~FrameSharing();
    FrameSharing(const FrameSharing&) = delete;
    FrameSharing& operator=(const FrameSharing&) = delete;

    // A writer that writes through to inner and queues each frame that has a reception
    // time. Frames are queued in batches (QueuePending), each made durable at once.
    std::unique_ptr<FrameWriter> Wrap(FrameWriter& inner);

    // Queues the frames the writer holds. A frame that cannot be queued is told on
    // standard error at once.
    void QueuePending();

    // Sends what is due every interval in a thread of its own, until Finish.
    void SendInBackground(std::chrono::milliseconds interval);
    // Sends what is due once more (after the background thread ends) and says how it
    // went, for the operator: how many frames were shared, how many wait, and how many
    // were too old to share.
    std::string Finish();

    // A frame could not be queued, or one sent could not be marked as sent: the operator
    // must mend the queue's folder, and the run fails.
    bool Faulty() const;

  private:
    // A frame the run decoded: held for the next batch to queue, when it has a time.
    void Take(const DecodedFrame& frame);
    void StopSending();

    FrameSharer sharer_;
    std::mutex pendingMutex_;  // the decoding adds, the follow loop and Finish queue
    std::vector<ReceivedFrame> pending_;
    std::size_t untimed_ = 0;  // frames decoded without a reception time
    std::size_t timed_ = 0;
    std::mutex queueingMutex_;  // one batch at a time, told in order
    std::size_t toldNotQueued_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stopping_ = false;
    std::thread sender_;
};

}  // namespace selvano::cli
