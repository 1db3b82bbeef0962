/*
 * Ties the window's received lines to an ArchiveWorker that runs on its own thread. The
 * constructor reads the station's call sign once and starts the job unless the remembered setting
 * is off. Received turns each delivery into dated frames and queues them to the worker. The
 * worker's Progress signal comes back to ShowProgress, which shows only changed messages on the
 * status line. The job ends when the menu item is turned off, when the window's close is accepted,
 * or on destruction; each path goes through EndJob, which waits for the worker's last try.
 */
#include "ui/archive/archive_controller.h"

#include <QAction>
#include <QEvent>
#include <QSettings>
#include <QWidget>

#include "reception/received_lines.h"
#include "settings/settings_file.h"
#include "settings/share_settings.h"
#include "ui/archive/archive_worker.h"
#include "ui/archive/received_frames.h"
#include "ui/window/message_boxes.h"
#include "ui/window/status_line.h"

namespace selvano {

namespace {

// The QSettings key that remembers the menu item's checked state; when the key is absent,
// archiving is on.
const QString kArchiveOnKey = QStringLiteral("archive/on");

// Reads only the call sign from the settings file, through the same effects the sharing settings
// use. An empty path, or a file that sets no call sign, leaves the ShareSettings default.
std::string CallSignIn(const std::string& settingsFile) {
    ShareSettings settings;
    if (!settingsFile.empty()) {
        ReadSettings(settingsFile,
                     [&](const SettingsEffect& effect) { ApplySettingsEffect(effect, settings); });
    }
    return settings.callSign;
}

}  // namespace

ArchiveController::ArchiveController(Parts parts)
    : QObject(parts.parent), parts_(std::move(parts)), callSign_(CallSignIn(parts_.settingsFile)) {
    // Registered so that an ArchiveProgress can be carried by the signal the worker emits from its
    // own thread.
    qRegisterMetaType<ArchiveProgress>();
    // With no settings there is nothing remembered, so archiving starts on.
    const bool on =
        parts_.settings == nullptr || parts_.settings->value(kArchiveOnKey, true).toBool();
    if (parts_.menuItem != nullptr) {
        parts_.menuItem->setCheckable(true);
        parts_.menuItem->setChecked(on);
        // Connected only after setChecked, so the initial state neither calls SetOn nor writes the
        // setting back.
        connect(parts_.menuItem, &QAction::toggled, this, &ArchiveController::SetOn);
    }
    if (parts_.window != nullptr) {
        // Watching the window's close lets the job end, and what still waits be told in a message
        // box, while the window is still there.
        parts_.window->installEventFilter(this);
    }
    if (on) {
        Start();
    }
}

// The status line may be gone already: the window's members go before its children.
ArchiveController::~ArchiveController() {
    // An accepted close has already ended the job, so this ends it only when it is still running;
    // frames still waiting then go to a waiting file, but nothing is told.
    EndJob();
}

// The choice is remembered before it is acted on, so it holds even when Start finds no archive
// file.
void ArchiveController::SetOn(bool on) {
    if (parts_.settings != nullptr) {
        parts_.settings->setValue(kArchiveOnKey, on);
    }
    if (on) {
        Start();
    } else {
        Stop();
    }
}

void ArchiveController::Start() {
    // A second toggle to on starts no second worker.
    if (job_ != nullptr) {
        return;
    }
    // An empty path means there is no data folder; the menu item stays checked, but no frames are
    // archived.
    if (parts_.file.empty()) {
        parts_.status->Show(StatusLine::Writer::Archive,
                            tr("Frames are not archived: there is no data folder for the archive "
                               "(HOME is not set)"));
        return;
    }
    job_ = std::make_unique<WorkerThread<ArchiveWorker>>(parts_.file, parts_.retryInterval);
    // Each Progress the worker emits ends up in ShowProgress.
    job_->Connect(&ArchiveWorker::Progress, this,
                  [this](const ArchiveProgress& progress) { ShowProgress(progress); });
    // Begin runs in the worker and first stores what earlier runs left waiting.
    job_->Call([](ArchiveWorker& worker) { worker.Begin(); });
}

void ArchiveController::Stop() {
    if (job_ == nullptr) {
        return;
    }
    // Turning archiving off clears the shown problem and withdraws its line, then tells the ending
    // on the status line (closing is false).
    const ArchiveEnding ending = EndJob();
    lastProblem_.clear();
    parts_.status->Withdraw(StatusLine::Writer::Archive);
    TellEnding(ending, false);
}

bool ArchiveController::eventFilter(QObject* watched, QEvent* event) {
    // Only an accepted close ends the job, so a close the window refuses leaves archiving on;
    // checking job_ keeps the ending from being told twice.
    if (watched == parts_.window && event->type() == QEvent::Close && event->isAccepted() &&
        job_ != nullptr) {
        TellEnding(EndJob(), true);
    }
    // The base filter returns false here, so the close still reaches the window.
    return QObject::eventFilter(watched, event);
}

ArchiveEnding ArchiveController::EndJob() {
    // A default ending has waiting 0, which TellEnding ignores.
    ArchiveEnding ending;
    if (job_ == nullptr) {
        return ending;
    }
    // The frames handed over are written before the writer ends (a local disk, never the
    // network, is waited for), or go to a waiting file.
    job_->CallAndWait([&ending](ArchiveWorker& worker) { ending = worker.Finish(); });
    // Once job_ is null, IsArchiving is false and Received does nothing until Start is called
    // again.
    job_.reset();
    return ending;
}

void ArchiveController::TellEnding(const ArchiveEnding& ending, bool closing) {
    // When nothing waited there is nothing to tell, even if a problem remained.
    if (ending.waiting == 0) {
        return;
    }
    QString text;
    // A non-empty keptIn means the frames went to a waiting file; otherwise notKeptBecause says
    // why they are lost.
    if (!ending.keptIn.isEmpty()) {
        text = tr("%1 received frame(s) could not be archived (%2). They wait in %3 and are "
                  "archived when the archive is next opened, by this window or by "
                  "selvano-cli --archive.")
                   .arg(ending.waiting)
                   .arg(ending.problem, ending.keptIn);
    } else {
        text = tr("%1 received frame(s) could not be archived (%2), nor kept for later: %3. "
                  "They are lost unless they are received again (their log or recording "
                  "opened again once the disk has room).")
                   .arg(ending.waiting)
                   .arg(ending.problem, ending.notKeptBecause);
    }
    // While the window stays open the status line tells it; at closing a message box does instead,
    // as a warning when frames are lost.
    if (!closing) {
        parts_.status->Show(StatusLine::Writer::Archive, text);
    } else if (parts_.messageBoxes != nullptr) {
        if (ending.keptIn.isEmpty()) {
            parts_.messageBoxes->Warning(parts_.window, tr("Archive"), text);
        } else {
            parts_.messageBoxes->Information(parts_.window, tr("Archive"), text);
        }
    }
}

void ArchiveController::Received(const ReceivedLines& lines) {
    if (job_ == nullptr) {
        return;
    }
    // Only lines with both a frame and a reception time become frames, so a delivery with none
    // queues nothing.
    std::vector<ArchivedFrame> frames = ArchivedFramesOf(lines, callSign_);
    if (!frames.empty()) {
        // The frames are moved into the call, so the worker gets its own vector.
        job_->Call([frames = std::move(frames)](ArchiveWorker& worker) { worker.Take(frames); });
    }
}

void ArchiveController::ShowProgress(const ArchiveProgress& progress) {
    // A problem with an earlier run's files is shown once for each distinct text; when it is
    // shown, the rest of this progress is not.
    if (!progress.earlierProblem.isEmpty() && progress.earlierProblem != lastEarlierProblem_) {
        lastEarlierProblem_ = progress.earlierProblem;
        parts_.status->Show(
            StatusLine::Writer::Archive,
            tr("Frames of an earlier run are not archived yet: %1").arg(progress.earlierProblem));
        return;
    }
    // earlierTold_ counts the earlier frames already told, so only new ones are reported: with 12
    // told and earlierStored now 30, the line says 18.
    if (progress.earlierStored > earlierTold_ && progress.problem.isEmpty()) {
        parts_.status->Show(StatusLine::Writer::Archive,
                            tr("%1 frame(s) that waited from an earlier run are archived now")
                                .arg(progress.earlierStored - earlierTold_));
        earlierTold_ = progress.earlierStored;
    }
    // When there is no problem, a line appears only if a problem was showing before, to say the
    // archive works again.
    if (progress.problem.isEmpty()) {
        if (!lastProblem_.isEmpty()) {
            lastProblem_.clear();
            parts_.status->Show(
                StatusLine::Writer::Archive,
                tr("The archive can be written again: %1 frame(s) archived in this run")
                    .arg(progress.added));
        }
        return;
    }
    const QString text = tr("Frames are not archived: %1; %2 frame(s) wait and are tried again "
                            "(File > Archive received frames turns archiving off)")
                             .arg(progress.problem)
                             .arg(progress.waiting);
    // The text holds the waiting count, so going from 5 to 7 waiting shows a new line, while an
    // identical repeat from the retry timer is not shown again.
    if (text != lastProblem_) {
        lastProblem_ = text;
        parts_.status->Show(StatusLine::Writer::Archive, text);
    }
}

}  // namespace selvano
