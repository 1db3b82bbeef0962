// Archiving the frames the window receives: every received frame line that carries a
// reception time (a followed or time-stamped log, a recording with its start time, live
// listening) goes into the station's archive, the file selvano-cli --archive writes too.
// The writer runs off the window's thread (ui/worker/worker_thread.h). On unless the
// operator turned it off with its menu item, which the window's settings remember. What
// goes wrong with the archive is told on the status line; the frames wait meanwhile, and
// those still waiting when the window closes are kept in a waiting file beside the archive
// for the next start, which the closing window tells in a message box.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "ui/worker/worker_thread.h"

class QAction;
class QSettings;
class QWidget;

namespace selvano {

class ArchiveWorker;
class MessageBoxes;
class StatusLine;
struct ArchiveEnding;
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
        // The window whose closing ends archiving, and where what still waits then is told.
        QWidget* window = nullptr;
        MessageBoxes* messageBoxes = nullptr;
    };

    explicit ArchiveController(Parts parts);
    ~ArchiveController() override;

    bool IsArchiving() const { return job_ != nullptr; }

    // Every delivery of received lines: its dated frame lines go to the archive.
    void Received(const ReceivedLines& lines);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SetOn(bool on);
    void Start();
    void Stop();
    // Ends the job; what still waits goes to a waiting file.
    ArchiveEnding EndJob();
    // Says what became of the frames that still waited as the job ended.
    void TellEnding(const ArchiveEnding& ending, bool closing);
    void ShowProgress(const ArchiveProgress& progress);

    Parts parts_;
    std::string callSign_;  // empty when conf.ini sets none
    std::unique_ptr<WorkerThread<ArchiveWorker>> job_;
    QString lastProblem_;  // shown on the status line; empty while the archive works
    QString lastEarlierProblem_;
    std::uint64_t earlierTold_ = 0;
};

}  // namespace selvano
