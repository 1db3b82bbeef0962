// The window's archive writer: lives in a thread of its own (ui/worker/worker_thread.h), so
// that a disk that stalls never stalls the window. Frames that cannot be stored (a full
// disk, a read-only or damaged file) wait in memory and are tried again on a timer.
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
};

class ArchiveWorker : public QObject {
    Q_OBJECT

  public:
    ArchiveWorker(const CancelFlag& closing, std::filesystem::path file,
                  std::chrono::milliseconds retryInterval);
    void Begin();
    // Stores frames with those waiting, or keeps them waiting when the archive fails.
    void Take(const std::vector<ArchivedFrame>& frames);
    // One last try for what waits, as the job ends.
    void Finish() { StoreWaiting(); }

  signals:
    // After every try to store.
    void Progress(const selvano::ArchiveProgress& progress);

  private:
    void StoreWaiting();

    std::filesystem::path file_;
    std::chrono::milliseconds retryInterval_;
    std::unique_ptr<FrameStore> store_;  // opened at the first frames
    std::vector<ArchivedFrame> waiting_;
    ArchiveProgress progress_;
    QTimer* retry_ = nullptr;  // made in the worker's thread; runs while frames wait
};

}  // namespace selvano

Q_DECLARE_METATYPE(selvano::ArchiveProgress)
