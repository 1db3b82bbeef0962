// Sharing the frames the window receives: every frame line of the input box that carries
// a reception time (a followed or time-stamped log, a recording with its start time, live
// listening) is handed once to the sender, which runs in a thread of its own, and queues
// it once. The status line says how many frames were shared and how many wait.
#pragma once

#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <string>

#include "settings/share_settings.h"

class QPlainTextEdit;

namespace selvano {

class FrameShareWorker;
class StatusLine;
struct ShareProgress;

class FrameShareController : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kLookInterval{1000};

    FrameShareController(QPlainTextEdit* input, StatusLine* status, QObject* parent);
    ~FrameShareController() override;

    // Shares from now on with settings when they are ready (switched on and complete);
    // otherwise sharing stops. The queue lives in queueFolder.
    void Apply(const ShareSettings& settings, const std::filesystem::path& queueFolder,
               const std::string& version,
               std::chrono::milliseconds sendInterval = std::chrono::seconds(10));

    bool IsSharing() const { return worker_ != nullptr; }

    // Hands the stamped frame lines added since the last look to the sender, as the timer
    // does every kLookInterval.
    void Look();

  private:
    void Stop();
    void ShowProgress(const ShareProgress& progress, const QString& problem);

    QPlainTextEdit* input_;
    StatusLine* status_;
    QTimer looks_;
    QThread thread_;
    FrameShareWorker* worker_ = nullptr;  // lives in thread_
    std::atomic<bool> closing_ = false;
    int nextBlock_ = 0;     // the first block not looked at
    QString lastProgress_;  // shown on the status line
};

}  // namespace selvano
