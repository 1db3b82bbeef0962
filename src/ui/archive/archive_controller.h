// Archiving the frames the window receives: every received frame line that carries a
// reception time (a followed or time-stamped log, a recording with its start time, live
// listening) goes into the station's archive, the file selvano-cli --archive writes too.
// The writer runs off the window's thread (ui/worker/worker_thread.h). On unless the
// operator turned it off with its menu item, which the window's settings remember. What
// goes wrong with the archive is told on the status line; the frames wait meanwhile.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "ui/worker/worker_thread.h"

class QAction;
class QSettings;

namespace selvano {

class ArchiveWorker;
class StatusLine;
struct ArchiveProgress;
struct ReceivedLines;

class ArchiveController : public QObject {
    Q_OBJECT

  public:
    struct Parts {
        QObject* parent = nullptr;
        StatusLine* status = nullptr;
        QAction* menuItem = nullptr;  // checkable; checked while archiving
        QSettings* settings = nullptr;
        std::filesystem::path file;  // the archive; empty: there is no data folder
        std::string settingsFile;    // the user's conf.ini, whose CALLSIGN names this station
        std::chrono::milliseconds retryInterval = std::chrono::seconds(10);
    };

    explicit ArchiveController(Parts parts);
    ~ArchiveController() override;

    bool IsArchiving() const { return job_ != nullptr; }

    // Every delivery of received lines: its dated frame lines go to the archive.
    void Received(const ReceivedLines& lines);

  private:
    void SetOn(bool on);
    void Start();
    void Stop();
    void EndJob();
    void ShowProgress(const ArchiveProgress& progress);

    Parts parts_;
    std::string callSign_;  // empty when conf.ini sets none
    std::unique_ptr<WorkerThread<ArchiveWorker>> job_;
    QString lastProblem_;  // shown on the status line; empty while the archive works
};

}  // namespace selvano
