/*
 * Connects decoding to the station's archive. ArchivePlaceFor reads the user's conf.ini for the
 * call sign and any archive server, and picks the file; OpenArchivePlace turns that place into a
 * FrameStore. FrameArchiving taps the output writer and collects each timed frame with its source.
 * It stores them in batches, or each at once in a live run. A failed store keeps the frames in
 * memory and tries again later, and Finish stores the rest, writes a summary and, when a folder
 * was given, keeps unstored frames on disk. StoreEarlierWaitingFrames stores what earlier runs
 * left waiting.
 */
#include "cli/frame_archiving.h"

#include "archive/archive_file.h"
#include "archive/waiting_frames.h"
#include "records/tapped_frame_writer.h"
#include "settings/settings_file.h"
#include "settings/share_settings.h"
#include "settings/user_folders.h"

namespace selvano::cli {

namespace {

// Frames stored at once while decoding files: one transaction each, so that a large log
// is archived at the speed of the disk's batch writes.
constexpr std::size_t kBatch = 8192;
constexpr auto kRetryAfter = std::chrono::seconds(10);

}  // namespace

Expected<ArchivePlace, std::string> ArchivePlaceFor(const std::string& fileGiven) {
    ArchivePlace place;
    ShareSettings settings;
    std::string server;
    // When no settings file can be named, the defaults of ShareSettings stand and no server is
    // set.
    if (const auto settingsFile = UserSettingsFile()) {
        const SettingsReadResult read =
            ReadSettings(settingsFile->string(), [&](const SettingsEffect& e) {
                ApplySettingsEffect(e, settings);
                // The archive server is picked out in the same pass as the sharing settings; when
                // the key comes more than once, the last one read wins.
                if (const auto* archive = std::get_if<SetArchiveServer>(&e)) {
                    server = archive->connection;
                }
            });
        if (const std::string problem = SettingsProblemText(read, settingsFile->string());
            !problem.empty()) {
            return Unexpected<std::string>("--archive: " + problem);
        }
    }
    place.callSign = settings.callSign;
    // A file given on the command line wins over the server: place.server stays empty, so
    // OpenArchivePlace opens that file.
    if (!fileGiven.empty()) {
        place.file = fileGiven;
        return place;
    }
    const auto data = UserDataFolder();
    if (!data) {
        return Unexpected<std::string>(
            "--archive needs your home folder for the archive, and HOME is not set: "
            "name a file with --archive=FILE");
    }
    place.file = ArchiveFile(*data);
    place.server = server;
    return place;
}

Expected<std::unique_ptr<FrameStore>, std::string> OpenArchivePlace(const ArchivePlace& place) {
    if (place.server.empty()) {
        return OpenArchive(place.file);
    }
#ifdef SELVANO_WITH_POSTGRES
    // The spool that keeps frames while the server is away lies in the folder of the archive file.
    return OpenServerArchive(place.server, ArchiveSpoolFile(place.file.parent_path()));
#else
    return Unexpected<std::string>(
        "conf.ini names an archive server (ARCHIVE_SERVER), and this build of selvano-cli "
        "cannot reach one (it was built without libpq): remove the key to archive to the "
        "file, or name one with --archive=FILE");
#endif
}

FrameArchiving::FrameArchiving(FrameStore& store, std::string callSign, bool live, Report report)
    : store_(store), callSign_(std::move(callSign)), live_(live), report_(std::move(report)) {}

FrameArchiving::~FrameArchiving() = default;

std::unique_ptr<FrameWriter> FrameArchiving::Wrap(FrameWriter& inner) {
    return std::make_unique<TappedFrameWriter>(inner,
                                               [this](const DecodedFrame& frame) { Add(frame); });
}

// Called by the tapped writer for each frame it passes through; a frame without a reception time
// is only counted.
void FrameArchiving::Add(const DecodedFrame& frame) {
    if (!frame.receivedUtc) {
        ++untimed_;
        return;
    }
    // The source name is worked out only when the file changes: the absolute path, or the name as
    // given when that fails, and "-" shown as standard input.
    if (frame.file != lastFile_) {
        lastFile_ = frame.file;
        std::error_code error;
        const auto absolute = std::filesystem::absolute(std::filesystem::path(lastFile_), error);
        lastSource_.name =
            lastFile_ == "-" ? "standard input" : (error ? lastFile_ : absolute.string());
    }
    // A frame with recording seconds came from a recording; otherwise it came from a followed log
    // in a live run, and from a plain log in any other run.
    lastSource_.kind = frame.recordingSeconds ? FrameSourceKind::Recording
                       : live_                ? FrameSourceKind::FollowedLog
                                              : FrameSourceKind::Log;
    waiting_.push_back(ArchivedFrame{std::string(frame.raw), *frame.receivedUtc, lastSource_,
                                     callSign_, true, frame.lowestConfidence});
    // Without a failure, a live run stores at every frame and a file run every kBatch (8192)
    // frames. After a failure, the next try comes when the queue reaches retryAt_, or in a live
    // run at the first frame after retryAfter_.
    const bool due = failure_.empty()
                         ? live_ || waiting_.size() >= kBatch
                         : waiting_.size() >= retryAt_ ||
                               (live_ && std::chrono::steady_clock::now() >= retryAfter_);
    if (due) {
        StoreWaiting();
    }
}

void FrameArchiving::StoreWaiting() {
    if (waiting_.empty()) {
        return;
    }
    // The whole queue goes to the store in one call, and waiting_ is cleared only after that call
    // succeeds.
    const auto stored = store_.Store(waiting_);
    if (!stored) {
        // The frames wait in memory for the next try: a disk that fills up during a
        // followed pass may have room again at the next frame.
        if (stored.error() != failure_) {
            failure_ = stored.error();
            report_(failure_ + "; " + std::to_string(waiting_.size()) +
                    " frames wait to be archived");
        }
        // Example: a failure with 100 frames waiting sets the next try at 8292 frames, or in a
        // live run at the first frame 10 seconds later.
        retryAt_ = waiting_.size() + kBatch;
        retryAfter_ = std::chrono::steady_clock::now() + kRetryAfter;
        return;
    }
    if (!failure_.empty()) {
        report_("the archive can be written again: " + std::to_string(waiting_.size()) +
                " waiting frames archived");
        failure_.clear();
    }
    stored_.added += stored->added;
    stored_.alreadyHad += stored->alreadyHad;
    // The server's state is reported only on a change: when a reason to wait first appears or
    // differs, and when it clears.
    if (!stored->waitingBecause.empty() && stored->waitingBecause != serverAway_) {
        report_(stored->waitingBecause +
                "; the frames wait on this machine and are sent when the server takes them");
    } else if (stored->waitingBecause.empty() && !serverAway_.empty()) {
        report_("the archive server takes frames again: the frames that waited are sent");
    }
    serverAway_ = stored->waitingBecause;
    stored_.waiting += stored->waiting;
    waiting_.clear();
}

// After the last StoreWaiting, failure_ is still set only if that store failed, and waiting_ then
// holds the frames counted in the summary.
bool FrameArchiving::Finish(std::string& summary) {
    StoreWaiting();
    summary = "archived " + std::to_string(stored_.added) + " new frames";
    if (stored_.alreadyHad > 0) {
        summary += " (" + std::to_string(stored_.alreadyHad) + " more were there already)";
    }
    if (stored_.waiting > 0) {
        summary += "; " + std::to_string(stored_.waiting) +
                   " frames wait on this machine for the archive server, which did not answer";
    }
    if (untimed_ > 0) {
        summary += "; " + std::to_string(untimed_) +
                   " frames without a reception time were not archived (--scan finds the "
                   "times of time-stamped logs, --start-time gives a recording's)";
    }
    if (!failure_.empty()) {
        summary +=
            "; " + std::to_string(waiting_.size()) + " frames could NOT be archived: " + failure_;
        // Without KeepUnstoredIn these frames are dropped with the object.
        if (!waitingFolder_.empty()) {
            const auto kept = KeepWaitingFrames(waitingFolder_, waiting_);
            summary += kept ? "; they wait in " + kept->string() +
                                  " and are archived when the archive is next opened"
                            : "; nor could they be kept for later, and are lost: " + kept.error();
        }
        return false;
    }
    return true;
}

// The summary is cleared first, so it stays empty when no waiting files were found and no problem
// arose; each problem is appended after the count, separated by semicolons.
bool StoreEarlierWaitingFrames(FrameStore& store, const std::filesystem::path& archiveFile,
                               std::string& summary) {
    const WaitingFramesStored stored = StoreWaitingFrames(store, WaitingFramesFolder(archiveFile));
    summary.clear();
    if (stored.files > 0) {
        summary = "archived the frames that waited from an earlier run: " +
                  std::to_string(stored.count.added) + " new";
        if (stored.count.alreadyHad > 0) {
            summary += " (" + std::to_string(stored.count.alreadyHad) + " were there already)";
        }
    }
    for (const std::string& problem : stored.problems) {
        summary += (summary.empty() ? "" : "; ") + problem;
    }
    return stored.problems.empty();
}

}  // namespace selvano::cli
