// Sharing the frames the window receives: every frame line of the input box that carries
// a reception time (a followed or time-stamped log, a recording with its start time, live
// listening) is handed once to the sender, which runs in a thread of its own. The status
// line says how many frames were shared and how many wait.
#pragma once

#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "settings/share_settings.h"

class QPlainTextEdit;

namespace selvano {

class FrameShareWorker;
class StatusLine;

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
    void ShowProgress(qulonglong shared, qulonglong waiting, qulonglong failed,
                      const QString& problem);

    QPlainTextEdit* input_;
    StatusLine* status_;
    QTimer looks_;
    QThread thread_;
    FrameShareWorker* worker_ = nullptr;  // lives in thread_
    std::atomic<bool> closing_ = false;
    int nextBlock_ = 0;                                // the first block not looked at
    std::set<std::pair<std::string, qint64>> handed_;  // line and time, handed once
    QString lastProgress_;                             // shown on the status line
};

}  // namespace selvano
