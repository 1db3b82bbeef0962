// The window's archive writer: lives in a thread of its own (ui/worker/worker_thread.h), so
// that a disk that stalls never stalls the window. Frames that cannot be stored (a full
// disk, a read-only or damaged file) wait in memory and are tried again on a timer; those
// still waiting when the job ends go to a waiting file beside the archive
// (archive/waiting_frames.h), which the writer stores first when it begins.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "archive/archived_frame.h"
#include "archive/frame_store.h"
#include "ui/worker/worker_thread.h"

namespace selvano {

struct ArchiveProgress {
    std::uint64_t added = 0;       // frames new to the archive, in this run
    std::uint64_t alreadyHad = 0;  // frames the archive held already
    std::uint64_t waiting = 0;     // frames not yet stored
    QString problem;               // why the last try failed; empty when it worked
    // Frames of an earlier run's waiting files stored at the start (new to the archive or
    // not), and what went wrong with those files.
    std::uint64_t earlierStored = 0;
    QString earlierProblem;
};

// What became of the frames still waiting as the job ended.
struct ArchiveEnding {
    std::uint64_t waiting = 0;  // frames not stored
    QString problem;            // why not
    QString keptIn;             // the waiting file they went to; empty when they could not
    QString notKeptBecause;     // why they could not go to one
};

class ArchiveWorker : public QObject {
    Q_OBJECT

  public:
    ArchiveWorker(const CancelFlag& closing, std::filesystem::path file,
                  std::chrono::milliseconds retryInterval);
    // Stores what earlier runs left waiting, then takes frames.
    void Begin();
    // Stores frames with those waiting, or keeps them waiting when the archive fails.
    void Take(const std::vector<ArchivedFrame>& frames);
    // One last try for what waits, as the job ends; what still waits then goes to a
    // waiting file.
    ArchiveEnding Finish();

  signals:
    // After every try to store.
    void Progress(const selvano::ArchiveProgress& progress);

  private:
    void StoreWaiting();
    // Stores the frames earlier runs left in waiting files, once the archive opens.
    void StoreEarlier();
    bool OpenStore();

    std::filesystem::path file_;
    std::chrono::milliseconds retryInterval_;
    std::unique_ptr<FrameStore> store_;  // opened at the first frames
    std::vector<ArchivedFrame> waiting_;
    bool earlierWaiting_ = false;  // waiting files of earlier runs are still to be stored
    ArchiveProgress progress_;
    QTimer* retry_ = nullptr;  // made in the worker's thread; runs while frames wait
};

}  // namespace selvano

Q_DECLARE_METATYPE(selvano::ArchiveProgress)
