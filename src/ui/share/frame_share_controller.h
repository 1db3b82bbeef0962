// Sharing the frames the window receives: every received frame line that carries a
// reception time (a followed or time-stamped log, a recording with its start time, live
// listening) is handed to the sender as it is received. The sender runs off the window's
// thread (ui/worker/worker_thread.h) and queues each frame once. The status line says how
// many frames were shared and how many wait.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "settings/share_settings.h"
#include "ui/worker/worker_thread.h"

namespace selvano {

class FrameShareWorker;
class StatusLine;
struct ReceivedLines;
struct ShareProgress;

class FrameShareController : public QObject {
    Q_OBJECT

  public:
    FrameShareController(StatusLine* status, QObject* parent);
    ~FrameShareController() override;

    // Shares from now on with settings when they are ready (switched on and complete);
    // otherwise sharing stops. The queue lives in queueFolder.
    void Apply(const ShareSettings& settings, const std::filesystem::path& queueFolder,
               const std::string& version,
               std::chrono::milliseconds sendInterval = std::chrono::seconds(10));

    bool IsSharing() const { return job_ != nullptr; }

    // Every delivery of received lines: its dated frame lines go to the sender.
    void Received(const ReceivedLines& lines);

  private:
    void Stop();
    void ShowProgress(const ShareProgress& progress, const QString& problem);

    StatusLine* status_;
    std::unique_ptr<WorkerThread<FrameShareWorker>> job_;
    QString lastProgress_;               // shown on the status line
    std::filesystem::path queueFolder_;  // of the sharing going on
};

}  // namespace selvano
