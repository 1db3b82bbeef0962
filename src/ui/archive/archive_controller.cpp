#include "ui/archive/archive_controller.h"

#include <QAction>
#include <QSettings>

#include "reception/received_lines.h"
#include "settings/settings_file.h"
#include "settings/share_settings.h"
#include "ui/archive/archive_worker.h"
#include "ui/archive/received_frames.h"
#include "ui/window/status_line.h"

namespace selvano {

namespace {

const QString kArchiveOnKey = QStringLiteral("archive/on");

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
    qRegisterMetaType<ArchiveProgress>();
    const bool on =
        parts_.settings == nullptr || parts_.settings->value(kArchiveOnKey, true).toBool();
    if (parts_.menuItem != nullptr) {
        parts_.menuItem->setCheckable(true);
        parts_.menuItem->setChecked(on);
        connect(parts_.menuItem, &QAction::toggled, this, &ArchiveController::SetOn);
    }
    if (on) {
        Start();
    }
}

// The status line may be gone already: the window's members go before its children.
ArchiveController::~ArchiveController() {
    EndJob();
}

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
    if (job_ != nullptr) {
        return;
    }
    if (parts_.file.empty()) {
        parts_.status->Show(StatusLine::Writer::Archive,
                            tr("Frames are not archived: there is no data folder for the archive "
                               "(HOME is not set)"));
        return;
    }
    job_ = std::make_unique<WorkerThread<ArchiveWorker>>(parts_.file, parts_.retryInterval);
    job_->Connect(&ArchiveWorker::Progress, this,
                  [this](const ArchiveProgress& progress) { ShowProgress(progress); });
    job_->Call([](ArchiveWorker& worker) { worker.Begin(); });
}

void ArchiveController::Stop() {
    if (job_ == nullptr) {
        return;
    }
    EndJob();
    lastProblem_.clear();
    parts_.status->Withdraw(StatusLine::Writer::Archive);
}

void ArchiveController::EndJob() {
    if (job_ == nullptr) {
        return;
    }
    // The frames handed over are written before the writer ends (a local disk, never the
    // network, is waited for).
    job_->CallAndWait([](ArchiveWorker& worker) { worker.Finish(); });
    job_.reset();
}

void ArchiveController::Received(const ReceivedLines& lines) {
    if (job_ == nullptr) {
        return;
    }
    std::vector<ArchivedFrame> frames = ArchivedFramesOf(lines, callSign_);
    if (!frames.empty()) {
        job_->Call([frames = std::move(frames)](ArchiveWorker& worker) { worker.Take(frames); });
    }
}

void ArchiveController::ShowProgress(const ArchiveProgress& progress) {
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
    if (text != lastProblem_) {
        lastProblem_ = text;
        parts_.status->Show(StatusLine::Writer::Archive, text);
    }
}

}  // namespace selvano
