// The window's sender of frames: lives in a thread of its own (ui/worker/worker_thread.h),
// queues the frames the window hands it on disk and sends them, so that neither the window
// nor the decoding ever waits for the network.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/share_settings.h"
#include "share/frame_sharer.h"
#include "ui/worker/worker_thread.h"

namespace selvano {

class FrameShareWorker : public QObject {
    Q_OBJECT

  public:
    // A request in flight ends at once when the job is cancelled.
    FrameShareWorker(const CancelFlag& closing, ShareSettings settings,
                     const std::filesystem::path& queueFolder, std::string version,
                     std::chrono::milliseconds interval);

    // Sends what waits, then again every interval.
    void Begin();
    // Queues frames on disk and sends what is due.
    void Take(const std::vector<ReceivedFrame>& frames);

  signals:
    // After every round, with the last problem (empty when the round went well).
    void Progress(const selvano::ShareProgress& progress, const QString& problem);

  private:
    void SendRound();

    FrameSharer sharer_;
    std::chrono::milliseconds interval_;
    const CancelFlag& closing_;
    QTimer* timer_ = nullptr;  // made in the worker's thread
};

}  // namespace selvano

Q_DECLARE_METATYPE(selvano::ShareProgress)
