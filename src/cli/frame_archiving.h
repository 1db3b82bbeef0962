// selvano-cli --archive: every frame decoded with its reception time goes into the
// station's archive, beside the output, as sharing queues it.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/frame_store.h"
#include "common/expected.h"
#include "records/frame_writer.h"

namespace selvano::cli {

// The archive file and this station's call sign: the file given (--archive=FILE) or the
// one in the user's data folder, and CALLSIGN of the user's conf.ini (empty when unset).
struct ArchivePlace {
    std::filesystem::path file;
    std::string callSign;
    // ARCHIVE_SERVER of conf.ini when no file is given: the archive is on that server, and
    // frames wait beside file while it cannot be reached. Never shown: it may hold a password.
    std::string server;
};

// fileGiven empty: the archive in the user's data folder, or the server conf.ini names. The
// error is the reason in words.
Expected<ArchivePlace, std::string> ArchivePlaceFor(const std::string& fileGiven);

// The archive at the place; or why it cannot be used, in words.
Expected<std::unique_ptr<FrameStore>, std::string> OpenArchivePlace(const ArchivePlace& place);

class FrameArchiving {
  public:
    // Tells the operator what happens to the archive (a write that failed, one that
    // worked again) while the run goes on.
    using Report = std::function<void(const std::string&)>;

    // live: every frame is stored as it comes (a followed log, which ends by a signal);
    // otherwise frames are stored in batches and at Finish.
    FrameArchiving(FrameStore& store, std::string callSign, bool live, Report report);
    ~FrameArchiving();
    FrameArchiving(const FrameArchiving&) = delete;
    FrameArchiving& operator=(const FrameArchiving&) = delete;

    // A writer that writes through to inner and archives each frame that has a time.
    std::unique_ptr<FrameWriter> Wrap(FrameWriter& inner);

    // Frames that cannot be stored by the end of the run go to a waiting file in folder
    // (archive/waiting_frames.h) rather than being lost with it.
    void KeepUnstoredIn(std::filesystem::path folder) { waitingFolder_ = std::move(folder); }

    // Stores what waits and says how archiving went; false when frames could not be stored
    // (the text says how many, and where they wait or that they are lost).
    bool Finish(std::string& summary);

  private:
    void Add(const DecodedFrame& frame);
    void StoreWaiting();

    FrameStore& store_;
    std::string callSign_;
    bool live_;
    Report report_;
    std::vector<ArchivedFrame> waiting_;
    StoreCount stored_;
    std::string serverAway_;     // why the archive server did not take the last frames
    std::uint64_t untimed_ = 0;  // frames without a reception time, which are not archived
    std::string failure_;        // why the last store failed; empty after one that worked
    // After a failure, the next try waits for another batch of frames, or a live run's
    // next frame after kRetryAfter: a full disk is not asked again at every frame.
    std::size_t retryAt_ = 0;
    std::chrono::steady_clock::time_point retryAfter_{};
    std::string lastFile_;
    FrameSource lastSource_;
    std::filesystem::path waitingFolder_;  // empty: frames not stored are lost
};

// Stores the frames that earlier runs left waiting for the archive at archiveFile, and says
// what became of them (empty when nothing waited); false when some could not be stored.
bool StoreEarlierWaitingFrames(FrameStore& store, const std::filesystem::path& archiveFile,
                               std::string& summary);

}  // namespace selvano::cli
