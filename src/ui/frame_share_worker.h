// The window's sender of frames: lives in a thread of its own, queues the frames the window
// hands it on disk and sends them, so that neither the window nor the decoding ever waits
// for the network.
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
#include "share/frame_sharer.h"

namespace selvano {

// A frame line of the input box with its reception time.
struct SharedLine {
    QString line;
    qint64 receivedMs = 0;  // since 1970, UTC
};

class FrameShareWorker : public QObject {
    Q_OBJECT

  public:
    FrameShareWorker(ShareSettings settings, const std::filesystem::path& queueFolder,
                     std::string version, std::chrono::milliseconds interval,
                     const std::atomic<bool>& closing);

  public slots:
    // In the worker's thread: sends what waits, then again every interval.
    void Begin();
    // Queues lines on disk and sends what is due.
    void Take(const QList<selvano::SharedLine>& lines);

  signals:
    // After every round, with the last problem (empty when the round went well).
    void Progress(const selvano::ShareProgress& progress, const QString& problem);

  private:
    void SendRound();

    FrameSharer sharer_;
    std::chrono::milliseconds interval_;
    const std::atomic<bool>& closing_;
    QTimer* timer_ = nullptr;  // made in the worker's thread
};

}  // namespace selvano

Q_DECLARE_METATYPE(selvano::SharedLine)
Q_DECLARE_METATYPE(selvano::ShareProgress)
