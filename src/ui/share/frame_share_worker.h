// The window's sender of frames: lives in a thread of its own (ui/worker/worker_thread.h),
// queues the frames the window hands it on disk and sends them, so that neither the window
// nor the decoding ever waits for the network.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "settings/share_settings.h"
#include "share/share_queue.h"
#include "ui/worker/worker_thread.h"

namespace selvano {

// A received frame line with its reception time.
struct SharedLine {
    QString line;
    qint64 receivedMs = 0;  // since 1970, UTC
};

// How sharing stands after a round, in frames.
struct ShareProgress {
    std::size_t shared = 0;   // since the start
    std::size_t waiting = 0;  // in the queue
    std::size_t failed = 0;   // given up, in the queue
    std::size_t tooOld = 0;   // handed on since the start, received before the queue's window
};

class FrameShareWorker : public QObject {
    Q_OBJECT

  public:
    // A request in flight ends at once when the job is cancelled.
    FrameShareWorker(const CancelFlag& closing, ShareSettings settings,
                     const std::filesystem::path& queueFolder, std::string version,
                     std::chrono::milliseconds interval);

    // Sends what waits, then again every interval.
    void Begin();
    // Queues lines on disk and sends what is due.
    void Take(const QList<selvano::SharedLine>& lines);

  signals:
    // After every round, with the last problem (empty when the round went well).
    void Progress(const selvano::ShareProgress& progress, const QString& problem);

  private:
    void SendRound();

    ShareSettings settings_;
    ShareQueue queue_;
    std::string version_;
    std::chrono::milliseconds interval_;
    const CancelFlag& closing_;
    QTimer* timer_ = nullptr;  // made in the worker's thread
    std::size_t shared_ = 0;
    std::size_t tooOld_ = 0;
    QString queueProblem_;
};

}  // namespace selvano

Q_DECLARE_METATYPE(selvano::SharedLine)
Q_DECLARE_METATYPE(selvano::ShareProgress)
